// Radix 2, decimation in time. The rounding of every step shows in the picture, so the speed cannot come from another
// order of operations; it comes from laying lines side by side, one to each lane of a vector. For the same reason the
// twiddle factors are not exact, but each stage's are made by repeated rotation in single precision.

#include "filters/fft.h"

#include <zebplatform/support/vector_paths.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <span>

namespace zeb {
namespace {

using Points = FourierTransform::Points;

Complex operator*(const Complex& a, const Complex& b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }

void butterfly(Points& even, Points& odd, const Complex twiddle) {
  for (int v = 0; v < Points::kVectors; ++v) {
    const Points::Lanes re = twiddle.re * odd.re[v] - twiddle.im * odd.im[v];
    const Points::Lanes im = twiddle.re * odd.im[v] + twiddle.im * odd.re[v];
    odd.re[v] = even.re[v] - re;
    odd.im[v] = even.im[v] - im;
    even.re[v] += re;
    even.im[v] += im;
  }
}

// Depth first, so that the short stages run on points that are still in the nearest cache: once a stretch of points
// is finished that completes a stretch twice as long, its two halves are joined.
ZEB_HOT_LOOP void joinHalves(std::span<Points> points, const Complex* twiddles) {
  for (size_t end = 2; end <= points.size(); end += 2) {
    for (size_t half = 1; (end & half) == 0; half *= 2) {
      Points* even = &points[end - 2 * half];
      for (size_t i = 0; i < half; ++i) butterfly(even[i], even[half + i], twiddles[half + i]);
    }
  }
}

// The points of a full batch of lines whose points follow one another, a block of eight lines by four points at a
// time: the block's rows are turned into the real and imaginary lanes of its four points.
constexpr int kRowPoints = Points::kWidth / 2;

ZEB_HOT_LOOP void loadRows(FourierTransform& transform, const ComplexLines& lines, int length) {
  for (int i = 0; i < length; i += kRowPoints) {
    for (int v = 0; v < Points::kVectors; ++v) {
      Points::Lanes block[Points::kWidth];
      for (int line = 0; line < Points::kWidth; ++line)
        std::memcpy(&block[line], &lines.at(v * Points::kWidth + line, i), sizeof block[line]);
      Points::transpose(block);
      for (int k = 0; k < kRowPoints; ++k) {
        Points& points = transform.input(i + k);
        points.re[v] = block[2 * k];
        points.im[v] = block[2 * k + 1];
      }
    }
  }
}

ZEB_HOT_LOOP void storeRows(const FourierTransform& transform, const ComplexLines& lines, int width) {
  for (int i = 0; i < width; i += kRowPoints) {
    Points points[kRowPoints];
    for (int k = 0; k < kRowPoints; ++k) points[k] = transform.result(i + k);
    for (int v = 0; v < Points::kVectors; ++v) {
      Points::Lanes block[Points::kWidth];
      for (int k = 0; k < kRowPoints; ++k) {
        block[2 * k] = points[k].re[v];
        block[2 * k + 1] = points[k].im[v];
      }
      Points::transpose(block);
      for (int line = 0; line < Points::kWidth; ++line)
        std::memcpy(&lines.at(v * Points::kWidth + line, i), &block[line], sizeof block[line]);
    }
  }
}

}  // namespace

FourierTransform::Plan::Plan(int length, Direction direction)
    : scale_(direction == kInverse ? 1.0f / length : 1), bitReversed_(length), twiddles_(length) {
  for (int i = 1; i < length; ++i) bitReversed_[i] = (bitReversed_[i / 2] + i % 2 * length) / 2;
  for (int half = 1; half < length; half *= 2) {
    const double angle = (direction == kForward ? -std::numbers::pi : std::numbers::pi) / half;
    const Complex step{static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))};
    twiddles_[half] = {1, 0};
    for (int i = half + 1; i < 2 * half; ++i) twiddles_[i] = twiddles_[i - 1] * step;
  }
}

void FourierTransform::load(const ComplexLines& lines) {
  if (lines.pointStep == 1 && lines.count == kBatch && batch_.size() % kRowPoints == 0) {
    loadRows(*this, lines, std::ssize(batch_));
    return;
  }
  for (int i = 0; i < std::ssize(batch_); ++i) {
    Points& lanes = input(i);
    for (int line = 0; line < lines.count; ++line) lanes.set(line, lines.at(line, i));
  }
}

void FourierTransform::IMGFFT1D() { joinHalves(batch_, plan_.twiddles_.data()); }

void FourierTransform::store(const ComplexLines& lines, int points) const {
  if (lines.pointStep == 1 && lines.count == kBatch && batch_.size() % kRowPoints == 0) {
    storeRows(*this, lines, points);
    return;
  }
  for (int i = 0; i < points; ++i) {
    const Points lanes = result(i);
    for (int line = 0; line < lines.count; ++line) lines.at(line, i) = lanes.at(line);
  }
}

}  // namespace zeb

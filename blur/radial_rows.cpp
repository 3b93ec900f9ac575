// The radial blur of a source without alpha: each pixel is the plain mean of samples along its arc or ray.
//
// Samples count up to a pixel beyond the source's bounds. The block reaches farther than any sample unless the bounds
// cut it short, so its own edges can stand for theirs.

#include <zebplatform/support/pixels.h>
#include <zebplatform/support/vector_paths.h>

#include <array>
#include <bit>
#include <cstring>

#include "arithmetic/basics.h"
#include "blur/radial.h"
#include "blur/sampling.h"
#include "engine/tile_group.h"

namespace zeb {
namespace {

// From this many samples on an arc, interpolating would not show.
constexpr int kLeastNearestSamples = 255;

// From this distance on, an arc that is turned in 15 bits would visibly spiral inward.
constexpr int kLeastPreciseRadius = 256;

// Two pixels side by side, four lanes to each, so that a row's share of a sample is one multiplication.
using PixelPair = uint16_t __attribute__((vector_size(16)));
using Words = uint32_t __attribute__((vector_size(16)));
using Bytes = uint8_t __attribute__((vector_size(16)));

// A pixel and its right neighbour. Lanes beyond the planes hold anything.
template <int Planes>
PixelPair pairAt(const uint8_t* pixel) {
  const std::array<uint32_t, 2> pair = pixelPairAt<Planes>(pixel);
  return std::bit_cast<PixelPair>(__builtin_shufflevector(std::bit_cast<Bytes>(Words{pair[0], pair[1]}), Bytes{}, 0, 16,
                                                          1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23));
}

struct PairWeights {
  constexpr PairWeights(const NeighbourWeights& weights = {})
      : lower(lanesOf(weights[kLowerLeft], weights[kLowerRight])),
        upper(lanesOf(weights[kUpperLeft], weights[kUpperRight])) {}

  // Spelt out, since GCC 12 miscompiles a loop that picks a side for each lane.
  static constexpr std::array<uint16_t, 8> lanesOf(uint16_t left, uint16_t right) {
    return {left, left, left, left, right, right, right, right};
  }

  alignas(PixelPair) std::array<uint16_t, 8> lower, upper;
};

// For each of the 16 x 16 places within a pixel.
constexpr auto kSkewedWeights = [] {
  std::array<PairWeights, 256> table;
  for (int i = 0; i < 256; ++i) table[i] = skewedWeightsAt({i % 16, i / 16});
  return table;
}();

// Positions are in sixteenths of a pixel.
template <int Planes>
class Mean {
 public:
  explicit Mean(const ConstBlock& source)
      : pixels_(source.data),
        stride_(source.stride),
        left_(16 * source.rect.left),
        bottom_(16 * source.rect.bottom),
        lastColumn_(source.rect.width() - 1),
        lastRow_(source.rect.height() - 1) {}

  // False if the position does not count.
  bool addInterpolated(int64_t x, int64_t y) {
    const int64_t column = (x - left_) >> 4, row = (y - bottom_) >> 4;
    const bool hasTwoColumns = isBelow(column, lastColumn_), hasTwoRows = isBelow(row, lastRow_);
    if (hasTwoColumns && hasTwoRows) [[likely]] {
      add(at(column, row), at(column, row + 1), kSkewedWeights[(y & 15) * 16 + (x & 15)]);
      return true;
    }
    if (!counts(column, row)) return false;
    // On the rim, the edge pixels stand in for the missing ones, and the weights are the true ones.
    uint8_t corners[2][2 * Planes];
    for (const int up : {0, 1}) {
      for (const int right : {0, 1}) {
        std::memcpy(&corners[up][right * Planes], nearest(column + right * hasTwoColumns, row + up * hasTwoRows),
                    Planes);
      }
    }
    add(corners[0], corners[1], Sixteenths{static_cast<int>(x), static_cast<int>(y)}.bilinearWeights());
    return true;
  }

  void addNearest(int64_t x, int64_t y) {
    const int64_t column = (x - left_) >> 4, row = (y - bottom_) >> 4;
    if (!counts(column, row)) return;
    Words pixel{};
    for (int i = 0; i < Planes; ++i) pixel[i] = nearest(column, row)[i];
    sums_ += pixel;
    ++count_;
  }

  // Without a sample, the pixel stays as it is.
  void writeTo(uint8_t* pixel) const {
    if (count_ == 0) return;
    for (int i = 0; i < Planes; ++i) pixel[i] = static_cast<uint8_t>((sums_[i] + count_ / 2) / count_);
  }

 private:
  // And not negative.
  static bool isBelow(int64_t value, uint64_t limit) { return static_cast<uint64_t>(value) < limit; }

  bool counts(int64_t column, int64_t row) const {
    return isBelow(column + 1, lastColumn_ + 2) && isBelow(row + 1, lastRow_ + 2);
  }

  const uint8_t* at(int64_t column, int64_t row) const { return pixels_ + row * stride_ + column * Planes; }
  const uint8_t* nearest(int64_t column, int64_t row) const {
    return at(std::max<int64_t>(column, 0), std::max<int64_t>(row, 0));
  }

  void add(const uint8_t* lower, const uint8_t* upper, const PairWeights& weights) {
    const PixelPair sides = pairAt<Planes>(lower) * std::bit_cast<PixelPair>(weights.lower) +
                            pairAt<Planes>(upper) * std::bit_cast<PixelPair>(weights.upper);
    const PixelPair sample = (sides + __builtin_shufflevector(sides, sides, 4, 5, 6, 7, 4, 5, 6, 7)) >> 8;
    sums_ += std::bit_cast<Words>(__builtin_shufflevector(sample, PixelPair{}, 0, 8, 1, 9, 2, 10, 3, 11));
    ++count_;
  }

  const uint8_t* const pixels_;
  const int64_t stride_, left_, bottom_, lastColumn_, lastRow_;
  Words sums_{};
  uint64_t count_ = 0;
};

// Calls `visit(x, y)` with the offsets of an arc's samples from the centre, in sixteenths of a pixel.
template <class Visit>
void forEachOffset(const Arc& arc, double radius, double reach, Visit&& visit) {
  if (radius >= kLeastPreciseRadius) {
    arc.forEachDirection(radius, reach, [&](double cosine, double sine) {
      visit(static_cast<int64_t>(16 * radius * cosine), static_cast<int64_t>(16 * radius * sine));
    });
    return;
  }
  constexpr int kBits = 15, kOne = 1 << kBits;
  const auto fixed = [](double value) { return static_cast<int>(value * kOne); };
  const int stepCosine = fixed(std::cos(arc.step)), stepSine = fixed(std::sin(arc.step));
  const int sixteenths = 16 * static_cast<int>(radius);
  int cosine = fixed(std::cos(arc.start)), sine = fixed(std::sin(arc.start));
  for (int64_t i = 0; i < arc.count; ++i) {
    const int turnedSine = (sine * stepCosine + cosine * stepSine) >> kBits;
    cosine = (cosine * stepCosine - sine * stepSine) >> kBits;
    sine = turnedSine;
    visit(sixteenths * cosine / kOne, sixteenths * sine / kOne);
  }
}

template <int Planes>
ZEB_HOT_LOOP void spin(uint8_t* out, const ConstBlock& source, const RadialBlur& blur, const Spoke& spoke) {
  const double length = spoke.length(), half = blur.amount / 2.0 * kRadiansPerDegree;
  const auto count = static_cast<int64_t>(length * blur.amount * kRadiansPerDegree * 0.5 * blur.density + 1.5);
  const Arc arc{spoke.angle() - half, half, blur.amount * kRadiansPerDegree / static_cast<double>(count), count};
  const int64_t centreX = 16 * blur.centreX, centreY = 16 * blur.centreY;

  Mean<Planes> mean(source);
  forEachOffset(arc, std::trunc(length), source.rect.width() + source.rect.height(), [&](int64_t x, int64_t y) {
    if (count < kLeastNearestSamples) {
      mean.addInterpolated(x + centreX, y + centreY);
    } else {
      mean.addNearest(x + centreX, y + centreY);
    }
  });
  mean.writeTo(out);
}

template <int Planes>
ZEB_HOT_LOOP void zoom(uint8_t* out, const ConstBlock& source, const RadialBlur& blur, const Spoke& spoke) {
  const Ray ray(blur, spoke);
  Mean<Planes> mean(source);
  // The first sample alone is truncated before the centre is added.
  bool goesOn = mean.addInterpolated(static_cast<int64_t>(ray.start(spoke.dx)) + 16 * blur.centreX,
                                     static_cast<int64_t>(ray.start(spoke.dy)) + 16 * blur.centreY);
  // The others are placed a batch at a time, which vectorises. Following one that is inside, they fit an `int`.
  constexpr int kBatch = 16;
  for (int first = 1; goesOn && first < ray.count; first += kBatch) {
    int xs[kBatch], ys[kBatch];
    for (int i = 0; i < kBatch; ++i) {
      xs[i] = static_cast<int>(ray.step((first + i) * spoke.dx) + ray.start(spoke.dx) + 16.0 * blur.centreX);
      ys[i] = static_cast<int>(ray.step((first + i) * spoke.dy) + ray.start(spoke.dy) + 16.0 * blur.centreY);
    }
    const int64_t count = std::min<int64_t>(kBatch, ray.count - first);
    for (int i = 0; goesOn && i < count; ++i) goesOn = mean.addInterpolated(xs[i], ys[i]);
  }
  mean.writeTo(out);
}

template <int Planes>
void blurRow(const TileGroup& group, const RadialBlur& blur, int y) {
  for (int x = group.dst.rect.left; x <= group.dst.rect.right; ++x) {
    const Spoke spoke = blur.spokeTo(x, y);
    if (spoke.isPoint()) {
      std::copy_n(group.src.at(x, y), Planes, group.dst.at(x, y));
    } else if (blur.spins) {
      spin<Planes>(group.dst.at(x, y), group.src, blur, spoke);
    } else {
      zoom<Planes>(group.dst.at(x, y), group.src, blur, spoke);
    }
  }
}

}  // namespace

int blurAroundCentre(const TileGroup& group, const EFFECT_DATA&, IMGPROGRESS* progress, IMGMAPPARAMS& effect) {
  const RadialBlur blur(effect);
  return forEachRow(group, progress, [&](int y, std::span<uint8_t>) {
    withPlanes(effect.planes, [&]<int Planes>() { blurRow<Planes>(group, blur, y); });
  });
}

}  // namespace zeb

// Scaling a block.
//
// The smooth mode is separable: along each axis an output pixel is a weighted sum of a few neighbouring source pixels,
// weighted by the area they share with it when shrinking and by their distance from its centre when enlarging. The sum
// down the columns runs flat over whole rows and vectorises; the sum along a row does not, so it is done on whichever
// side has fewer rows.
//
// Every output row is made from the source alone, so the processors can each take a stretch of rows and make the same
// bytes as one processor would.

#include <zebplatform/support/fresh_tiles.h>
#include <zebplatform/support/pixels.h>
#include <zebplatform/support/vector_paths.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "platform/raster/bits.h"
#include "platform/raster/shares.h"
#include "platform/raster/transfer.h"

namespace zeb {
namespace {

// One axis of the job: `count` outputs from number `first` on, out of `to` that stand for `from` source pixels.
struct Axis {
  int from;
  int to;
  int64_t first;
  int count;

  int nearest(int i) const { return static_cast<int>((2 * (first + i) + 1) * from / (2 * int64_t{to})); }
};

// For each output of an axis, `size` weights for the source pixels from `start` on.
class Taps {
 public:
  explicit Taps(const Axis& axis)
      : size(std::min(axis.from, axis.from <= axis.to       ? 2
                                 : axis.from % axis.to == 0 ? axis.from / axis.to
                                                            : axis.from / axis.to + 2)),
        start(axis.count),
        weights(size_t(axis.count) * size) {
    for (int i = 0; i < axis.count; ++i) axis.from > axis.to ? shrink(axis, i) : enlarge(axis, i);
  }

  const int size;
  std::vector<int> start;
  std::vector<float> weights;

 private:
  // Positions are counted in `to`ths of a source pixel, which keeps them whole.
  void shrink(const Axis& axis, int i) {
    const int64_t low = (axis.first + i) * axis.from, high = low + axis.from;
    start[i] = std::min(static_cast<int>(low / axis.to), axis.from - size);
    for (int k = 0; k < size; ++k) {
      const int64_t pixel = int64_t{start[i] + k} * axis.to;
      const int64_t shared = std::max<int64_t>(0, std::min(high, pixel + axis.to) - std::max(low, pixel));
      weights[size_t(i) * size + k] = static_cast<float>(static_cast<double>(shared) / axis.from);
    }
  }

  void enlarge(const Axis& axis, int i) {
    const double centre = (static_cast<double>(axis.first + i) + 0.5) * axis.from / axis.to - 0.5;
    const double position = std::clamp(centre, 0.0, axis.from - 1.0);
    start[i] = std::min(static_cast<int>(position), axis.from - size);
    for (int k = 0; k < size; ++k) {
      weights[size_t(i) * size + k] = static_cast<float>(1 - std::abs(position - (start[i] + k)));
    }
  }
};

// The first row that counts sets the sums, which saves clearing them: adding to nothing gives the same floats.
template <bool kIsFirst, class In>
ZEB_HOT_LOOP void addWeighted(std::span<float> sums, const In* row, float weight) {
  for (size_t i = 0; i < sums.size(); ++i) {
    if constexpr (kIsFirst) {
      sums[i] = weight * row[i];
    } else {
      sums[i] += weight * row[i];
    }
  }
}

template <class Sample>
ZEB_HOT_LOOP void blendAndRound(std::span<Sample> out, const float* a, float aWeight, const float* b, float bWeight) {
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] =
        static_cast<Sample>(std::min(static_cast<int>(aWeight * a[i] + bWeight * b[i] + 0.5f), kFullScale<Sample>));
  }
}

// A pixel of three samples is summed as four, which is one vector operation; rows end in a spare float for that.
template <int Planes>
ZEB_HOT_LOOP void resampleRow(float* out, const float* in, const Taps& taps) {
  using Lanes = std::conditional_t<Planes == 1, float, float __attribute__((vector_size(16)))>;
  const float* weight = taps.weights.data();
  const int size = taps.size;
  for (const int start : taps.start) {
    Lanes sum{};
    for (int k = 0; k < size; ++k) {
      Lanes pixel;
      std::memcpy(&pixel, in + (start + k) * Planes, sizeof pixel);
      sum += pixel * *weight++;
    }
    std::memcpy(out, &sum, sizeof sum);
    out += Planes;
  }
}

template <class Sample, int Planes>
class SmoothStretch {
 public:
  SmoothStretch(const _RIMAGE& src, const tagRECT& from, const Axis& x, const Axis& y)
      : src_(src),
        from_(from),
        xTaps_(x),
        yTaps_(y),
        shrinksRows_(y.from > y.to),
        samples_(size_t(x.from) * Planes),
        sums_(samples_.size() + 1),
        lower_(size_t(x.count) * Planes + 1),
        upper_(lower_.size()) {}

  // Rows are asked for in order.
  void makeRow(int i, std::span<Sample> out) {
    const int start = yTaps_.start[i];
    const std::span<const float> weights(&yTaps_.weights[size_t(i) * yTaps_.size], yTaps_.size);
    if (shrinksRows_ || weights.size() == 1) {
      resample(start, weights, lower_);
      return blendAndRound(out, lower_.data(), 1.0f, lower_.data(), 0.0f);
    }
    if (start != lowerRow_) {
      const float whole[] = {1.0f};
      start == lowerRow_ + 1 ? lower_.swap(upper_) : resample(start, whole, lower_);
      resample(start + 1, whole, upper_);
      lowerRow_ = start;
    }
    blendAndRound(out, lower_.data(), weights[0], upper_.data(), weights[1]);
  }

 private:
  // Sums the source rows from `row` on, and brings the sum to the output's width.
  void resample(int row, std::span<const float> weights, std::vector<float>& out) {
    const std::span<float> sums = std::span(sums_).first(samples_.size());
    bool isFirst = true;
    for (const float weight : weights) {
      const tagRECT line = rowOf(from_, from_.bottom + row++);
      if (weight == 0) continue;
      readPixels(src_, line, reinterpret_cast<uint8_t*>(samples_.data()), 0);
      isFirst ? addWeighted<true>(sums, samples_.data(), weight) : addWeighted<false>(sums, samples_.data(), weight);
      isFirst = false;
    }
    if (isFirst) std::ranges::fill(sums, 0.0f);
    resampleRow<Planes>(out.data(), sums_.data(), xTaps_);
  }

  const _RIMAGE& src_;
  const tagRECT from_;
  const Taps xTaps_, yTaps_;
  const bool shrinksRows_;
  std::vector<Sample> samples_;
  std::vector<float> sums_, lower_, upper_;
  int lowerRow_ = -2;
};

void stretchSmoothly(_RIMAGE& dst, const tagRECT& to, const _RIMAGE& src, const tagRECT& from, const Axis& x,
                     const Axis& y) {
  withPixelType(src.type, [&]<class Sample, int Planes>() {
    SmoothStretch<Sample, Planes> rows(src, from, x, y);
    std::vector<Sample> out(size_t(x.count) * Planes);
    for (int i = 0; i < y.count; ++i) {
      rows.makeRow(i, out);
      writePixels(dst, rowOf(to, to.bottom + i), reinterpret_cast<const uint8_t*>(out.data()), 0);
    }
  });
}

// Output pixels that come from neighbouring source pixels, as most do when the sizes are close.
struct Run {
  int first;
  int count;
};

std::vector<Run> runsOf(const Axis& x) {
  std::vector<Run> runs;
  for (int i = 0; i < x.count; ++i) {
    const int column = x.nearest(i);
    if (!runs.empty() && runs.back().first + runs.back().count == column) {
      ++runs.back().count;
    } else {
      runs.push_back({column, 1});
    }
  }
  return runs;
}

void pickPixels(uint8_t* out, const uint8_t* in, const std::vector<Run>& runs, unsigned type) {
  if (type == R_IMG_BW) {
    int i = 0;
    for (const Run& run : runs) {
      for (int k = 0; k < run.count; ++k) setBit(out, i++, bitAt(in, run.first + k));
    }
    return;
  }
  withPixelType(type, [&]<class Sample, int Planes>() {
    constexpr size_t kBytes = sizeof(Sample) * Planes;
    uint8_t* next = out;
    for (const Run& run : runs) {
      const uint8_t* from = in + size_t(run.first) * kBytes;
      // A large change of size makes runs of one, which a copy of known size takes much faster.
      run.count == 1 ? std::memcpy(next, from, kBytes) : std::memcpy(next, from, run.count * kBytes);
      next += run.count * kBytes;
    }
  });
}

void stretchByNearest(_RIMAGE& dst, const tagRECT& to, const _RIMAGE& src, const tagRECT& from, const Axis& x,
                      const Axis& y) {
  const std::vector<Run> runs = runsOf(x);
  std::vector<uint8_t> in(rowBytes(x.from, src.bitsPerPixel)), out(rowBytes(x.count, src.bitsPerPixel));
  for (int i = 0; i < y.count; ++i) {
    readPixels(src, rowOf(from, from.bottom + y.nearest(i)), in.data(), 0);
    pickPixels(out.data(), in.data(), runs, src.type);
    writePixels(dst, rowOf(to, to.bottom + i), out.data(), 0);
  }
}

}  // namespace

void stretch(_RIMAGE& dst, const Area& to, const _RIMAGE& src, const tagRECT& from, int mode) {
  // Fewer rows than this are not worth a task of their own.
  constexpr int kRowsPerTask = 32;
  const tagRECT visible = to.within(dst.rect);
  if (RIPIsRRectEmpty(visible)) return;
  const Axis x{from.width(), to.width, int64_t{visible.left} - to.x, visible.width()};
  const bool smooth = mode == RIP_STRETCH_SMOOTH && src.type != R_IMG_PALETTED && src.type != R_IMG_BW;
  // The rows that are shared out would otherwise meet at each fresh tile and wait while the first of them paints it.
  FreshTiles fresh(&dst, visible);
  forEachShare(visible.bottom, visible.top, kRowsPerTask, [&](int bottom, int top) {
    const tagRECT part{visible.left, top, visible.right, bottom};
    const Axis y{from.height(), to.height, int64_t{bottom} - to.y, part.height()};
    (smooth ? stretchSmoothly : stretchByNearest)(dst, part, src, from, x, y);
  });
  fresh.done();
}

}  // namespace zeb

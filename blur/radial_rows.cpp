// The radial blur of a source without alpha: each pixel is the plain mean of samples along its arc or ray.
//
// Samples count up to a pixel beyond the source's bounds. The block reaches farther than any sample unless the bounds
// cut it short, so its own edges can stand for theirs.

#include <zebplatform/support/hot_loop.h>
#include <zebplatform/support/pixels.h>

#include "blur/radial.h"
#include "blur/sampling.h"
#include "engine/tile_group.h"

namespace zeb {
namespace {

// From this many samples on an arc, interpolating would not show.
constexpr int kLeastNearestSamples = 255;

// From this distance on, an arc that is turned in 15 bits would visibly spiral inward.
constexpr int kLeastPreciseRadius = 256;

// Positions are in sixteenths of a pixel.
template <int Planes>
class Mean {
 public:
  explicit Mean(const ConstBlock& source) : source_(source) {}

  // False if the position does not count.
  bool addInterpolated(int64_t x, int64_t y) {
    const tagRECT& rect = source_.rect;
    const int64_t column = x >> 4, row = y >> 4;
    const bool hasTwoColumns = rect.left <= column && column < rect.right;
    const bool hasTwoRows = rect.bottom <= row && row < rect.top;
    const Sixteenths point{static_cast<int>(x), static_cast<int>(y)};
    if (hasTwoColumns && hasTwoRows) [[likely]] {
      add(source_.at(point.column(), point.row()), Planes, source_.stride, point.skewedWeights());
      return true;
    }
    if (!counts(column, row)) return false;
    // On the rim, only the direction along the edge is interpolated.
    const Sixteenths alongEdge{hasTwoColumns ? point.x : 0, hasTwoRows ? point.y : 0};
    add(nearest(column, row), hasTwoColumns ? Planes : 0, hasTwoRows ? source_.stride : 0, alongEdge.bilinearWeights());
    return true;
  }

  void addNearest(int64_t x, int64_t y) {
    if (!counts(x >> 4, y >> 4)) return;
    const uint8_t* pixel = nearest(x >> 4, y >> 4);
    for (int i = 0; i < Planes; ++i) sums_[i] += pixel[i];
    ++count_;
  }

  // Without a sample, the pixel stays as it is.
  void writeTo(uint8_t* pixel) const {
    if (count_ == 0) return;
    for (int i = 0; i < Planes; ++i) pixel[i] = static_cast<uint8_t>((sums_[i] + count_ / 2) / count_);
  }

 private:
  bool counts(int64_t column, int64_t row) const {
    const tagRECT& rect = source_.rect;
    return tagRECT{rect.left - 1, rect.top, rect.right, rect.bottom - 1}.contains(column, row);
  }

  const uint8_t* nearest(int64_t column, int64_t row) const {
    return source_.at(std::max<int>(column, source_.rect.left), std::max<int>(row, source_.rect.bottom));
  }

  void add(const uint8_t* pixel, std::ptrdiff_t right, std::ptrdiff_t up, const CornerWeights& weights) {
    for (int i = 0; i < Planes; ++i) {
      const uint32_t sum = pixel[i] * weights.bottomLeft + pixel[i + right] * weights.bottomRight +
                           pixel[i + up] * weights.topLeft + pixel[i + up + right] * weights.topRight;
      sums_[i] += sum >> 8;
    }
    ++count_;
  }

  const ConstBlock source_;
  uint64_t sums_[Planes] = {};
  uint64_t count_ = 0;
};

// Calls `visit(x, y)` with the offsets of an arc's samples from the centre, in sixteenths of a pixel.
template <class Visit>
void forEachOffset(const Arc& arc, double radius, double reach, Visit&& visit) {
  if (radius >= kLeastPreciseRadius) {
    return arc.forEachDirection(radius, reach, [&](double cosine, double sine) {
      visit(static_cast<int64_t>(16 * radius * cosine), static_cast<int64_t>(16 * radius * sine));
    });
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
  const int64_t centerX = 16 * blur.centerX, centerY = 16 * blur.centerY;

  Mean<Planes> mean(source);
  forEachOffset(arc, std::trunc(length), source.rect.width() + source.rect.height(), [&](int64_t x, int64_t y) {
    if (count < kLeastNearestSamples) {
      mean.addInterpolated(x + centerX, y + centerY);
    } else {
      mean.addNearest(x + centerX, y + centerY);
    }
  });
  mean.writeTo(out);
}

template <int Planes>
ZEB_HOT_LOOP void zoom(uint8_t* out, const ConstBlock& source, const RadialBlur& blur, const Spoke& spoke) {
  const Ray ray(blur, spoke);
  const auto position = [&](int64_t i, double extent, int64_t center) {
    // The first sample alone is truncated before the centre is added.
    if (i == 0) return static_cast<int64_t>(ray.start(extent)) + 16 * center;
    return static_cast<int64_t>(ray.step(i * extent) + ray.start(extent) + 16 * center);
  };

  Mean<Planes> mean(source);
  for (int64_t i = 0; i < ray.count; ++i) {
    if (!mean.addInterpolated(position(i, spoke.dx, blur.centerX), position(i, spoke.dy, blur.centerY))) break;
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

int IMGRadialBlurRows(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, EFFECT_DATA* band,
                      IMGPROGRESS* progress, IMGMAPPARAMS* effect) {
  const TileGroup group(dst, dstStride, src, srcStride, *band, *effect);
  const RadialBlur blur(*effect);
  return forEachRow(group, progress, [&](int y, std::span<uint8_t>) {
    withPlanes(effect->planes, [&]<int Planes>() { blurRow<Planes>(group, blur, y); });
  });
}

}  // namespace zeb

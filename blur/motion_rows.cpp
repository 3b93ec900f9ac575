// The motion blur of a source without alpha.
//
// The source is resampled on a lattice that is turned so that the blur runs along its rows, and each row is kept as
// running sums. The mean of any stretch is then the difference of two entries, whatever the distance; a pixel takes it
// from the two rows that it lies between. Lattice points are (u, v), and positions between pixels count in 4096ths.

#include <zebplatform/support/pixels.h>

#include <array>
#include <cmath>
#include <memory>

#include "arithmetic/basics.h"
#include "blur/motion.h"
#include "engine/tile_group.h"

namespace zeb {
namespace {

constexpr int kFractionBits = LatticeAxes::kFractionBits;
constexpr int kOne = LatticeAxes::kOne;

struct Point {
  int64_t x;
  int64_t y;
};

// The points of one lattice row from `first` to `last`.
struct Span {
  int64_t first;
  int64_t last;
};

class Lattice {
 public:
  explicit Lattice(int degrees) {
    const LatticeAxes axes(degrees);
    cos_ = axes.cos;
    sin_ = axes.sin;
  }

  // Where a pixel lies on the lattice, and a lattice point among the pixels.
  Point ofPixel(int x, int y) const { return {x * cos_ + y * sin_, y * cos_ - x * sin_}; }
  Point toPixels(int64_t u, int64_t v) const { return {u * cos_ - v * sin_, u * sin_ + v * cos_}; }

  // The lattice points between which all pixels of `area` lie, with `margin` more at both ends of each row.
  tagRECT around(const tagRECT& area, int margin) const {
    tagRECT points = RIP_EMPTY_RECT;
    for (const int x : {area.left, area.right}) {
      for (const int y : {area.bottom, area.top}) {
        const auto [u, v] = ofPixel(x, y);
        const auto left = static_cast<int>(u >> kFractionBits), bottom = static_cast<int>(v >> kFractionBits);
        points = RIPUnionRRect(points, tagRECT::at(left - margin, bottom, 2 * margin + 2, 2));
      }
    }
    return points;
  }

  // Where row v crosses a rectangle of pixels, give or take the rounding. It is at least one point.
  Span crossing(int64_t v, const tagRECT& area) const {
    if (cos_ == 0) return {area.bottom, area.top};
    if (sin_ == 0) return {area.left, area.right};
    const auto atColumn = [&](int64_t x) { return (x * kOne + v * sin_) / cos_; };
    const auto atRow = [&](int64_t y) { return (y * kOne - v * cos_) / sin_; };
    const int64_t first = std::max(atColumn(area.left), atRow(sin_ > 0 ? area.bottom : area.top));
    const int64_t last = std::min(atColumn(area.right), atRow(sin_ > 0 ? area.top : area.bottom));
    return {first, std::max(first, last)};
  }

 private:
  int64_t cos_, sin_;
};

template <int Planes>
using Sums = std::array<uint32_t, Planes>;

// Adds the block's value at a point, in 4096ths. A point outside is moved to the edge.
template <int Planes>
void addInterpolated(Sums<Planes>& sums, const ConstBlock& block, const Point& point) {
  const tagRECT& rect = block.rect;
  const int64_t x = std::clamp(point.x, int64_t{rect.left} * kOne, int64_t{rect.right} * kOne);
  const int64_t y = std::clamp(point.y, int64_t{rect.bottom} * kOne, int64_t{rect.top} * kOne);
  const uint32_t rightward = x & (kOne - 1), upward = y & (kOne - 1), both = rightward * upward / kOne;
  const uint8_t* lower = block.at(static_cast<int>(x >> kFractionBits), static_cast<int>(y >> kFractionBits));
  // A neighbour without weight may not exist.
  const uint8_t* upper = upward ? lower + block.stride : lower;
  const int right = rightward ? Planes : 0;
  for (int i = 0; i < Planes; ++i) {
    sums[i] += lower[i] * (kOne + both - rightward - upward) + lower[i + right] * (rightward - both) +
               upper[i] * (upward - both) + upper[i + right] * both;
  }
}

// The running sums along the lattice rows that a group needs. They may wrap around: only differences are used.
template <int Planes>
class SummedRows {
 public:
  SummedRows(const TileGroup& group, const MotionLine& line)
      : source_(group.src),
        line_(line),
        lattice_(line.degrees),
        points_(lattice_.around(group.dst.rect, line.distance / 2 + 1)),
        sums_(new Sums<Planes>[size_t(points_.width()) * points_.height()]),
        spans_(points_.height()) {}

  const tagRECT& points() const { return points_; }

  void sumRow(int v) {
    const Span inside = spans_[v - points_.bottom] = lattice_.crossing(v, source_.rect);
    Sums<Planes> sums{};
    Sums<Planes>* out = &at(points_.left, v);
    int64_t u = points_.left;
    const auto repeatUpTo = [&](int64_t last, const uint8_t* pixel) {
      for (; u <= std::min<int64_t>(last, points_.right); ++u) {
        for (int i = 0; i < Planes; ++i) sums[i] += pixel[i] * kOne;
        *out++ = sums;
      }
    };
    repeatUpTo(inside.first - 1, beyond(inside.first, v));
    for (; u <= std::min<int64_t>(inside.last, points_.right); ++u) {
      addInterpolated<Planes>(sums, source_, lattice_.toPixels(u, v));
      *out++ = sums;
    }
    repeatUpTo(points_.right, beyond(inside.last, v));
  }

  void blurPixel(uint8_t* out, int x, int y) const {
    const Point point = lattice_.ofPixel(x, y);
    const int64_t v = point.y >> kFractionBits;
    const uint32_t upward = point.y & (kOne - 1);
    const auto [first, last] = window((point.x + kOne / 2) >> kFractionBits, v);
    const auto count = static_cast<uint32_t>(last - first + 1);
    for (int i = 0; i < Planes; ++i) {
      const uint32_t lower = (at(last, v)[i] - at(first - 1, v)[i]) / kOne;
      const uint32_t upper = (at(last, v + 1)[i] - at(first - 1, v + 1)[i]) / kOne;
      out[i] = static_cast<uint8_t>((upper * upward + lower * (kOne - upward)) / (count * kOne));
    }
  }

 private:
  Sums<Planes>& at(int64_t u, int64_t v) const {
    return sums_[(v - points_.bottom) * points_.width() + (u - points_.left)];
  }

  // What a row holds beyond the point at which it leaves the block.
  const uint8_t* beyond(int64_t u, int v) const {
    if (line_.edge == IMG_MOTION_EDGE_FILL) return line_.fill;
    const auto [x, y] = lattice_.toPixels(u, v);
    const tagRECT& rect = source_.rect;
    return source_.at(static_cast<int>(std::clamp<int64_t>(x / kOne, rect.left, rect.right)),
                      static_cast<int>(std::clamp<int64_t>(y / kOne, rect.bottom, rect.top)));
  }

  // The points that are averaged for a pixel next to (u, v).
  Span window(int64_t u, int64_t v) const {
    const int half = line_.distance / 2;
    if (line_.edge != IMG_MOTION_EDGE_CLIP) return {u - half + 1, u - half + line_.distance};
    const Span& inside = spans_[v - points_.bottom];
    const Span clipped{std::max(u - half, inside.first) + 1, std::min(u + half, inside.last)};
    return clipped.first <= clipped.last ? clipped : Span{u + 1, u + 1};
  }

  const ConstBlock source_;
  const MotionLine line_;
  const Lattice lattice_;
  const tagRECT points_;
  const std::unique_ptr<Sums<Planes>[]> sums_;
  std::vector<Span> spans_;
};

template <int Planes>
int blurGroup(const TileGroup& group, const MotionLine& line, IMGPROGRESS* progress) {
  SummedRows<Planes> rows(group, line);
  ProgressScope stages(progress, 2);
  const int result = forEachStep(rows.points().bottom, rows.points().top, progress, [&](int v) { rows.sumRow(v); });
  if (result != IMG_OK) return result;
  stages.advance();
  return forEachRow(group, progress, [&](int y, std::span<uint8_t>) {
    for (int x = group.dst.rect.left; x <= group.dst.rect.right; ++x) rows.blurPixel(group.dst.at(x, y), x, y);
  });
}

}  // namespace

int blurAlongLines(const TileGroup& group, const EFFECT_DATA&, IMGPROGRESS* progress, IMGMAPPARAMS& effect) {
  const MotionLine line(effect);
  return withPlanes(effect.planes, [&]<int Planes>() { return blurGroup<Planes>(group, line, progress); });
}

}  // namespace zeb

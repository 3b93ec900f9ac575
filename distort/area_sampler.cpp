// A triangle adds each pixel that it overlaps, weighted by the area of the overlap. Triangles that lie in one row or
// column, have next to no area, or have two vertices in one pixel take short cuts with whole pixels instead.
//
// The overlaps are found row by row. Within a row, the area between an edge and a vertical line to its right has a
// closed form; the long edge's less those of the two short edges is the triangle's area up to that line, and a pixel's
// share is the difference between its two sides. Vertices are nudged to odd multiples of 2^-17 pixel, so that none lies
// on a pixel's border. Doubles hold the products of such coordinates exactly, so an edge that passes through a pixel's
// corner is seen to, and the pixel beyond it is not taken for a sliver.

#include "distort/area_sampler.h"

#include <zebplatform/support/pixels.h>

#include <utility>

namespace zeb {
namespace {

// Adds the columns of [first, end): those beyond [left, right] as `count` copies of the edge by `add(x, count)`, and
// those inside by `addSpan(from, to)` for a few columns, or by `addBetween(from, to)` for the entries of the row's
// running sums from..to, which leaves a few at each end.
template <int Stride, class Add, class AddSpan, class AddBetween>
void addColumns(int first, int end, int left, int right, Add add, AddSpan addSpan, AddBetween addBetween) {
  if (const int below = std::min(end, left) - first; below > 0) add(left, below);
  if (const int above = end - std::max(first, right + 1); above > 0) add(right, above);
  const int inFirst = std::max(first, left), inEnd = std::min(end, right + 1);
  if (inEnd - inFirst < 2 * Stride) {
    if (inFirst < inEnd) addSpan(inFirst, inEnd);
    return;
  }
  const int from = (inFirst - left + Stride - 1) / Stride, to = (inEnd - left) / Stride;
  addSpan(inFirst, left + from * Stride);
  addBetween(from, to);
  addSpan(left + to * Stride, inEnd);
}

}  // namespace

ChannelSums PIXELCURSOR::sumOfRun(int first, int end, int y) {
  ChannelSums sums{};
  const int planes = pixelBytes_, row = std::clamp(y, bounds_.bottom, bounds_.top);
  addColumns<kStride>(
      first, end, bounds_.left, bounds_.right,
      [&](int x, uint64_t count) {
        const uint8_t* pixel = colorAt(x, y);
        for (int i = 0; i < planes; ++i) sums[i] += pixel[i] * count;
      },
      [&](int from, int to) {
        visits += to - from;
        for (int x = from; x < to;) {
          const ConstBlock& tile = colors_.tileAt(x, row);
          const uint8_t* pixel = tile.at(x, row);
          for (const int stop = std::min(to, tile.rect.right + 1); x < stop; ++x, pixel += planes) {
            for (int i = 0; i < planes; ++i) sums[i] += pixel[i];
          }
        }
      },
      [&](int from, int to) {
        const RowSums& sumsOfRow = colorRow(row);
        for (int i = 0; i < planes; ++i) sums[i] += sumsOfRow.at(to, i) - sumsOfRow.at(from, i);
      });
  // Columns are never negative, so alpha repeats only on the right.
  if (!readsAlpha_) return sums;
  const auto addAlpha = [&](int x, uint64_t count) { sums[planes] += alphaAt(x, y) * count; };
  addColumns<kStride>(
      first, end, 0, image_.right, addAlpha,
      [&](int from, int to) {
        for (int x = from; x < to; ++x) addAlpha(x, 1);
      },
      [&](int from, int to) {
        const RowSums& sumsOfRow = alphaRow(std::min(y, image_.top));
        sums[planes] += sumsOfRow.at(to, 0) - sumsOfRow.at(from, 0);
      });
  return sums;
}

namespace {

// `read(x, running)` adds the pixel of column x.
template <int Stride, class Read>
std::vector<uint32_t> runningSums(int left, int right, int planes, Read read) {
  const int entries = (right - left + 1) / Stride + 1;
  std::vector<uint32_t> sums(static_cast<size_t>(entries) * planes);
  std::array<uint32_t, kMaxChannels> running{};
  for (int entry = 1; entry < entries; ++entry) {
    for (int x = left + (entry - 1) * Stride; x < left + entry * Stride; ++x) read(x, running);
    std::copy_n(running.begin(), planes, sums.begin() + static_cast<ptrdiff_t>(entry) * planes);
  }
  return sums;
}

}  // namespace

const PIXELCURSOR::RowSums& PIXELCURSOR::colorRow(int y) {
  if (const auto known = colorRows_.find(y); known != colorRows_.end()) return known->second;
  const int planes = pixelBytes_;
  std::vector<uint32_t> sums = runningSums<kStride>(bounds_.left, bounds_.right, planes, [&](int x, auto& running) {
    const uint8_t* pixel = colors_.at(x, y);
    for (int i = 0; i < planes; ++i) running[i] += pixel[i];
  });
  return colorRows_.try_emplace(y, RowSums{planes, std::move(sums)}).first->second;
}

const PIXELCURSOR::RowSums& PIXELCURSOR::alphaRow(int y) {
  if (const auto known = alphaRows_.find(y); known != alphaRows_.end()) return known->second;
  std::vector<uint32_t> sums =
      runningSums<kStride>(0, image_.right, 1, [&](int x, auto& running) { running[0] += alphas_.at(x, y); });
  return alphaRows_.try_emplace(y, RowSums{1, std::move(sums)}).first->second;
}

namespace {

constexpr int kCornerBits = 16;
constexpr int kVertexBits = 17;
constexpr int64_t kVertexPixel = int64_t{1} << kVertexBits;

// Fixed point; never negative.
struct Vertex {
  int64_t x;
  int64_t y;
};
using Triangle = std::array<Vertex, 3>;

struct Cell {
  int x;
  int y;

  bool operator==(const Cell&) const = default;
};

Cell cellOf(Vertex vertex) {
  return {static_cast<int>(vertex.x >> kVertexBits), static_cast<int>(vertex.y >> kVertexBits)};
}

// The doubled area wraps at one square pixel, so this also holds for areas just above a multiple of half a pixel.
bool seemsTiny(const Triangle& corners) {
  const auto [a, b, c] = corners;
  const auto product = [](int64_t p, int64_t q) { return static_cast<uint32_t>(p) * static_cast<uint32_t>(q); };
  return (product(c.x - a.x, b.y - a.y) - product(b.x - a.x, c.y - a.y)) / 2 < 0x20000;
}

// Which of two level vertices comes first shows in the result, so these very exchanges matter.
Triangle sortedUpward(const Triangle& corners) {
  auto [low, middle, high] = corners;
  if (low.y <= middle.y) {
    if (low.y > high.y) std::swap(low, high);
  } else {
    std::swap(low, middle.y <= high.y ? middle : high);
  }
  if (middle.y > high.y) std::swap(middle, high);
  return {low, middle, high};
}

// Gives sorted corners, not all level, one more bit, and with it moves them off the pixels' borders.
Triangle nudged(const Triangle& corners) {
  const auto [low, middle, high] = corners;
  const bool inLowerHalf = 2 * middle.y % kVertexPixel <= kVertexPixel / 2;
  const bool middleRises = middle.y == low.y || (inLowerHalf && middle.y != high.y);
  return {{{2 * low.x + 1, 2 * low.y + 1},
           {2 * middle.x + 1, 2 * middle.y + (middleRises ? 1 : -1)},
           {2 * high.x + 1, 2 * high.y - 1}}};
}

// The piece of an edge that lies in one row; it may have no height.
struct Piece {
  // The area to the right of the piece, as far as a vertical line.
  double areaUpTo(double x) const {
    const double along = std::min(std::max(x, left), right) - left;
    return along * along * halfSteepness + height * std::max(x - right, 0.0);
  }

  double left;
  double right;
  double height;
  double halfSteepness;
};

// An edge, handed out in pieces from its lower end up.
class EDGEWALKER {
 public:
  EDGEWALKER(Point from, Point to)
      : from_(from),
        span_(to - from),
        top_(to.y),
        reached_(from),
        halfSteepness_(span_.x == 0 ? 0 : span_.y / std::abs(2 * span_.x)) {}

  // The piece from the last one's end up to a height, or as much of that as the edge has.
  Piece climbTo(double y) {
    const Point start = reached_;
    reached_.y = std::min(std::max(y, from_.y), top_);
    reached_.x =
        y >= top_ ? from_.x + span_.x : from_.x + (reached_.y - from_.y) * span_.x / std::max(span_.y, 0x1p-17);
    return {std::min(start.x, reached_.x), std::max(start.x, reached_.x), reached_.y - start.y, halfSteepness_};
  }

 private:
  Point from_;
  Point span_;
  double top_;
  Point reached_;
  double halfSteepness_;
};

// What a row of pixels holds of a triangle.
struct Slice {
  double areaUpTo(double x) const { return std::abs(longEdge.areaUpTo(x) - lower.areaUpTo(x) - upper.areaUpTo(x)); }

  Piece longEdge;
  Piece lower;
  Piece upper;
};

// Rounding must not cost a pixel the last unit of a weight that is a whole number.
int64_t weightOf(double area) { return static_cast<int64_t>(area * 0x1p32 + 0x1p-12); }

int roundedUp(double x) { return static_cast<int>(x) + (static_cast<int>(x) < x); }

template <int Planes>
class TriangleSum {
 public:
  TriangleSum(PIXELACCUM<Planes>& sum, PIXELCURSOR& source) : sum_(sum), source_(source) {}

  void addCell(Cell cell) { IMGPixelAccumAddWhole(sum_, source_, cell.x, cell.y); }

  void addVertices(const Triangle& vertices) {
    for (const Vertex vertex : vertices) addCell(cellOf(vertex));
  }

  // Level corners: the columns between them without the last, but at least one.
  void addRow(const Triangle& corners) {
    const auto [left, right] = std::minmax({corners[0].x, corners[1].x, corners[2].x});
    const auto whole = [](int64_t coordinate) { return static_cast<int>(coordinate >> kCornerBits); };
    IMGPixelAccumAddRun(sum_, source_, whole(left), std::max(whole(right), whole(left) + 1), whole(corners[0].y));
  }

  void addColumn(Cell low, Cell high) {
    for (int y = low.y; y <= high.y; ++y) addCell({low.x, y});
  }

  // The first pixel of the line in each of its columns, and its end.
  void addLine(Cell from, Cell to) {
    const int64_t columns = std::abs(to.x - from.x) + 1, rows = std::abs(to.y - from.y) + 1;
    const int stepX = to.x < from.x ? -1 : 1, stepY = to.y < from.y ? -1 : 1;
    int64_t lag = rows - columns;
    for (Cell cell = from; cell != to; lag += rows) {
      addCell(cell);
      for (; lag > 0 && cell != to; lag -= columns) cell.y += stepY;
      if (cell != to) cell.x += stepX;
    }
    addCell(to);
  }

  void addOverlaps(const Triangle& vertices) {
    // Counted from a nearby pixel, the coordinates stay small and precise.
    const Cell origin = cellOf({std::min({vertices[0].x, vertices[1].x, vertices[2].x}), vertices[0].y});
    const auto local = [&](Vertex vertex) {
      return Point{static_cast<double>(vertex.x), static_cast<double>(vertex.y)} * (1.0 / kVertexPixel) -
             pointAt(origin.x, origin.y);
    };
    const Point low = local(vertices[0]), middle = local(vertices[1]), high = local(vertices[2]);
    if ((high.x - low.x) * (middle.y - low.y) == (middle.x - low.x) * (high.y - low.y)) return addVertices(vertices);

    EDGEWALKER longEdge(low, high), lower(low, middle), upper(middle, high);
    for (int row = 0; row < high.y; ++row) {
      const Slice slice{longEdge.climbTo(row + 1), lower.climbTo(row + 1), upper.climbTo(row + 1)};
      // A short edge that does not reach into this row has no say in its width.
      const Piece& first = row < middle.y ? slice.lower : slice.upper;
      const Piece& last = row + 1 > middle.y ? slice.upper : slice.lower;
      addSlice(slice, std::min(first.left, last.left), std::max(first.right, last.right), {origin.x, origin.y + row});
    }
  }

 private:
  // The short edges run between `shortLeft` and `shortRight` here.
  void addSlice(const Slice& slice, double shortLeft, double shortRight, Cell origin) {
    const Piece& longEdge = slice.longEdge;
    const int first = static_cast<int>(std::min(longEdge.left, shortLeft));
    const int end = roundedUp(std::max(longEdge.right, shortRight));
    const int wholeFirst = roundedUp(std::min(longEdge.right, shortRight));
    const int wholeEnd = static_cast<int>(std::max(longEdge.left, shortLeft));
    if (wholeFirst >= wholeEnd || longEdge.height < 1) return addCut(slice, first, end, origin);

    addCut(slice, first, wholeFirst, origin);
    IMGPixelAccumAddRun(sum_, source_, origin.x + wholeFirst, origin.x + wholeEnd, origin.y);
    addCut(slice, wholeEnd, end, origin);
  }

  void addCut(const Slice& slice, int first, int end, Cell origin) {
    double before = slice.areaUpTo(first);
    for (int column = first; column < end; ++column) {
      const double after = slice.areaUpTo(column + 1);
      IMGPixelAccumAddWeighted(sum_, source_, origin.x + column, origin.y, weightOf(std::abs(after - before)));
      before = after;
    }
  }

  PIXELACCUM<Planes>& sum_;
  PIXELCURSOR& source_;
};

// Always adds some weight.
template <int Planes>
void IMGAccumulateTriangle(PIXELACCUM<Planes>& accumulator, PIXELCURSOR& source, const Triangle& corners) {
  TriangleSum<Planes> sum(accumulator, source);
  const Triangle sorted = sortedUpward(corners);
  if (sorted[0].y == sorted[2].y) return sum.addRow(sorted);

  const Triangle vertices = nudged(sorted);
  const Cell low = cellOf(vertices[0]), middle = cellOf(vertices[1]), high = cellOf(vertices[2]);
  if (low.x == middle.x && middle.x == high.x) return sum.addColumn(low, high);
  if (seemsTiny(corners)) return sum.addVertices(vertices);
  if (low == middle) return sum.addLine(low, high);
  if (low == high) return sum.addLine(low, middle);
  if (middle == high) return sum.addLine(middle, low);
  sum.addOverlaps(vertices);
}

// A footprint is cut off at a few times the image's size, so that no parameter can make the work endless.
std::array<Vertex, 4> inFixedPoint(const Quad& corners, const tagRECT& image) {
  constexpr double kFarthest = 16.0 * RIP_MAX_SIDE;
  const double maxSide = 4.0 * (image.width() + image.height());
  const auto limitOf = [&](double Point::*axis) {
    const double least = std::min({corners[0].*axis, corners[1].*axis, corners[2].*axis, corners[3].*axis});
    return std::clamp(least, 0.0, kFarthest) + maxSide;
  };
  const auto fixed = [](double coordinate, double limit) {
    return static_cast<int64_t>(std::clamp(coordinate, 0.0, limit) * (1 << kCornerBits));
  };
  const Point limit{limitOf(&Point::x), limitOf(&Point::y)};
  std::array<Vertex, 4> vertices;
  for (int i = 0; i < 4; ++i) vertices[i] = {fixed(corners[i].x, limit.x), fixed(corners[i].y, limit.y)};
  return vertices;
}

}  // namespace

void sampleArea(PIXELCURSOR& source, const Quad& corners, uint8_t* color, uint8_t* alpha) {
  const std::array<Vertex, 4> fixed = inFixedPoint(corners, source.image());
  withPlanes(source.pixelBytes(), [&]<int Planes>() {
    PIXELACCUM<Planes> sum;
    IMGAccumulateTriangle(sum, source, {fixed[0], fixed[1], fixed[2]});
    IMGAccumulateTriangle(sum, source, {fixed[0], fixed[2], fixed[3]});
    sum.resolve(color, alpha);
  });
}

}  // namespace zeb

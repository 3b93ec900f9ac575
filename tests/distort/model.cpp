/*
 * Computes the pixels that a distortion should produce, and runs the real effect to compare them.
 * `Setting` holds the source, the destination's old content and the rectangles; `byPoint` samples
 * it at one position and `byArea` averages it over a quadrilateral. `byArea` cuts its shape into
 * two triangles, for which `addTriangle` reports cells and weights through a callback. `expect`
 * asks a caller's rule for each pixel and compares the whole picture, alpha included.
 */
#include "tests/distort/model.h"

#include <cmath>

namespace test {
namespace {

struct Exact {
  long double x;
  long double y;
};
using Polygon = std::vector<Exact>;
using Add = std::function<void(int64_t x, int64_t y, int64_t weight)>;

// The weight of a fully covered pixel. Corners come in 65536ths of a pixel and `addTriangle`
// doubles them, so there a pixel is 1 << 17 wide.
constexpr int64_t kWhole = int64_t{1} << 32;
constexpr int64_t kPixel = 1 << 17;

// The part of a polygon on which `depth` is not negative.
template <class Depth>
Polygon clipped(const Polygon& polygon, Depth depth) {
  Polygon kept;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const Exact a = polygon[i], b = polygon[(i + 1) % polygon.size()];
    if (depth(a) >= 0) kept.push_back(a);
    // Without a change of sign the edge has no crossing; a corner exactly on the border has been
    // kept already. Past this line the depths differ in sign, so `span` cannot be zero.
    if (depth(a) * depth(b) >= 0) continue;
    const long double span = depth(a) - depth(b);
    // Depths of 3 and -1 put the crossing three quarters of the way from a to b.
    kept.push_back({a.x + (b.x - a.x) * depth(a) / span, a.y + (b.y - a.y) * depth(a) / span});
  }
  return kept;
}

long double areaInPixel(Polygon shape, int64_t x, int64_t y) {
  // Moving the pixel to the origin first keeps the products below small and exact.
  for (Exact& p : shape) p = {p.x - x * kPixel, p.y - y * kPixel};
  shape = clipped(clipped(shape, [](Exact p) { return p.y; }), [](Exact p) { return kPixel - p.y; });
  shape = clipped(clipped(shape, [](Exact p) { return p.x; }), [](Exact p) { return kPixel - p.x; });
  long double doubled = 0;
  // Fans out from the first corner, which works because a clipped triangle stays convex. Fewer
  // than three corners left give area 0.
  for (size_t i = 2; i < shape.size(); ++i) {
    doubled += (shape[i - 1].x - shape[0].x) * (shape[i].y - shape[0].y) -
               (shape[i].x - shape[0].x) * (shape[i - 1].y - shape[0].y);
  }
  return std::abs(doubled) / 2;
}

using Pair = std::array<int64_t, 2>;

// Walks a staircase of whole cells. From (0, 0) to (4, 1) it adds (0, 0), (1, 0), (2, 0), (3, 1)
// and (4, 1); the way back passes (2, 1) instead of (2, 0), so callers must keep the direction.
void addLine(Pair at, Pair end, const Add& add) {
  const double columns = std::abs(end[0] - at[0]) + 1, rows = std::abs(end[1] - at[1]) + 1;
  for (double r = rows, q = columns; at != end; r += rows) {
    add(at[0], at[1], kWhole);
    // Rows passed inside this loop get no weight of their own.
    for (; r / q > 1 && at != end; q += columns) at[1] += end[1] > at[1] ? 1 : -1;
    if (at != end) at[0] += end[0] > at[0] ? 1 : -1;
  }
  add(end[0], end[1], kWhole);
}

void addTriangle(Pair a, Pair b, Pair c, const Add& add) {
  const auto doubledArea = [&] { return (c[0] - a[0]) * (b[1] - a[1]) - (b[0] - a[0]) * (c[1] - a[1]); };
  // Has to be taken before the corners are sorted, since a swap turns the sign. The cast makes a
  // slightly negative area a huge number, so of two equal slivers only the one with the positive
  // turn is small.
  const bool isSmall = static_cast<uint32_t>(doubledArea()) < 1 << 18;
  // These three swaps leave a with the lowest y and c with the highest.
  if (a[1] <= b[1] ? a[1] > c[1] : b[1] > c[1]) std::swap(a, c);
  if (a[1] > b[1]) std::swap(a, b);
  if (b[1] > c[1]) std::swap(b, c);
  const int64_t left = std::min({a[0], b[0], c[0]}) >> 16, right = std::max({a[0], b[0], c[0]}) >> 16;
  if (a[1] == c[1]) {
    // The right end is left out unless it is also the left one: 3 to 6 adds 3, 4 and 5.
    for (int64_t x = left; x == left || x < right; ++x) add(x, a[1] >> 16, kWhole);
    return;
  }
  // Doubling makes room for half a unit, which moves the corners off the borders between rows. The
  // lowest goes up and the highest down, so a triangle that ends exactly at row 3 does not touch
  // row 3. The middle one moves inwards if it is level with either, and otherwise by its fraction.
  const int nudge = a[1] == b[1] || ((b[1] & 0xFFFF) <= 0x8000 && b[1] != c[1]) ? 1 : -1;
  a = {2 * a[0] + 1, 2 * a[1] + 1}, b = {2 * b[0] + 1, 2 * b[1] + nudge}, c = {2 * c[0] + 1, 2 * c[1] - 1};
  const Pair low{a[0] >> 17, a[1] >> 17}, middle{b[0] >> 17, b[1] >> 17}, high{c[0] >> 17, c[1] >> 17};
  if (left == right) {
    for (int64_t y = low[1]; y <= high[1]; ++y) add(left, y, kWhole);
    return;
  }
  // Two corners in one cell leave a shape too thin to measure, so it counts as a line to the
  // third.
  if (!isSmall && low == middle) return addLine(low, high, add);
  if (!isSmall && low == high) return addLine(low, middle, add);
  if (!isSmall && middle == high) return addLine(middle, low, add);
  if (isSmall || doubledArea() == 0) {
    for (const Pair& cell : {low, middle, high}) add(cell[0], cell[1], kWhole);
    return;
  }
  const Polygon triangle{{1.0L * a[0], 1.0L * a[1]}, {1.0L * b[0], 1.0L * b[1]}, {1.0L * c[0], 1.0L * c[1]}};
  for (int64_t y = low[1]; y <= high[1]; ++y) {
    for (int64_t x = left; x <= right; ++x) {
      const long double area = areaInPixel(triangle, x, y);
      // The doubled coordinates make the area four times too large: a full pixel is 1 << 34, and a
      // quarter of that is kWhole. The small addend keeps rounding from losing a unit. The 5000
      // gives the thinnest cuts some weight, so the total cannot be zero.
      const auto weight = static_cast<int64_t>(area / 4 + 1e-6);
      if (area > 0) add(x, y, weight < 10 ? weight + 5000 : weight);
    }
  }
}

}  // namespace

// `bounds`, `region` and `fill` read `source`, which must therefore stay declared before them.
Setting::Setting(unsigned type, bool withAlpha, int width, int height)
    : source(noise(type, width, height)),
      before(noise(type, width, height, 2)),
      alpha(noise(R_IMG_MASK, width, height, 3)),
      hasAlpha(withAlpha),
      bounds(source.rect()),
      region(bounds),
      // The run's white, as RGB, CMYK, Lab, an index and grey.
      fill(type == R_IMG_LAB ? Samples{255, 128, 128}
                             : Samples(source.planes, type == R_IMG_CMYK || type == R_IMG_PALETTED ? 0 : 255)) {
  // Stretches the noise so that 64 and below become 0, and 192 and above 255. Fully clear and
  // fully opaque pixels are thus common.
  for (int& sample : alpha.samples) sample = std::clamp(2 * sample - 128, 0, 255);
}

// Needs a width of at least 61 and a height of at least 12, or the region turns inside out.
Setting Setting::narrowed() const {
  Setting narrow = *this;
  narrow.bounds = {7, source.height - 4, source.width - 41, 3};
  narrow.region = {20, source.height - 9, source.width - 41, 3};
  return narrow;
}

ImageHandle Setting::sourceImage() const { return hasAlpha ? imageOf(source, alpha) : imageOf(source); }

void Setting::expect(IMGMAPPARAMS* effect, const std::function<Pixel(int x, int y)>& rule) const {
  SCOPED_TRACE(testing::Message() << "type " << source.type << ", alpha " << hasAlpha << ", left " << region.left);
  // Alpha on the destination alone must make no difference, and stay as it is.
  Picture colors = before, alphas = noise(R_IMG_MASK, source.width, source.height, 4);
  const ImageHandle from = sourceImage(), to = imageOf(colors, alphas);
  EFFECT_DATA run = wholeRun(from.get(), to.get());
  run.srcBounds = bounds;
  run.srcRegion = region;
  // An index has to be given as such; 0 matches `fill`.
  if (source.type == R_IMG_PALETTED) CLR_COLORSPEC::MakeINDEX(run.color, 0);
  ASSERT_EQ(IMGDoImageEx(&run, Effect(effect).get(), nullptr), IMG_OK);

  for (int y = 0; y < source.height; ++y) {
    for (int x = 0; x < source.width; ++x) {
      const Pixel pixel = rule(x, y);
      std::ranges::copy(pixel.color, &colors.at(x, y));
      if (hasAlpha) alphas.at(x, y) = pixel.alpha;
    }
  }
  EXPECT_TRUE(samePixels(pictureOf(to.get()), colors));
  EXPECT_TRUE(samePixels(alphaOf(to.get()), alphas));
}

// A side fills if the region stops short of the bounds there; otherwise the edge pixel is
// repeated. With a region from 20 to 259 in bounds from 7 to 259, column 19 gets the fill colour
// and column 300 becomes 259. The last column itself also takes the edge rule, as its right
// neighbour lies outside.
bool Setting::keepInRegion(int& x, int& y, int& right, int& up) const {
  const auto keep = [](int& at, int& fraction, int low, int high, bool lowFills, bool highFills) {
    if (low <= at && at < high) return true;
    const bool fills = at >= high ? highFills : lowFills;
    at = std::clamp(at, low, high);
    fraction = 0;
    return !fills;
  };
  return keep(x, right, region.left, region.right, region.left > bounds.left, region.right < bounds.right) &&
         keep(y, up, region.bottom, region.top, region.bottom > bounds.bottom, region.top < bounds.top);
}

Samples Setting::blend(int x, int y, int right, int up) const {
  Samples color(source.planes);
  for (int i = 0; i < source.planes; ++i) {
    const auto column = [&](int at) {
      return source.clamped(at, y, i) * (64 - up) + source.clamped(at, y + 1, i) * up;
    };
    // The four weights add up to 64 * 64 = 4096.
    color[i] = (column(x) * (64 - right) + column(x + 1) * right) / 4096;
  }
  return color;
}

Pixel Setting::blendWithAlpha(int x, int y, int right, int up, const tagRECT& limit) const {
  Samples color(source.planes);
  int total = 0;
  // Neighbours past the limit are dropped, not repeated, which lowers the alpha but does not
  // darken the colour. Halfway between 100 at alpha 255 and 200 at alpha 0 the result is colour
  // 100, alpha 127.
  for (int v = y; v <= std::min(y + 1, limit.top); ++v) {
    for (int u = x; u <= std::min(x + 1, limit.right); ++u) {
      const int weight = (u > x ? right : 64 - right) * (v > y ? up : 64 - up) * alpha.at(u, v);
      for (int i = 0; i < source.planes; ++i) color[i] += weight * source.at(u, v, i);
      total += weight;
    }
  }
  // With no alpha at all the sums are zero too, and the divisor of 1 gives colour 0.
  for (int& sample : color) sample /= std::max(total, 1);
  return {color, total / 4096};
}

Pixel Setting::byPoint(int x, int y, Spot at, int maxFraction, std::optional<tagRECT> limit) const {
  // Palette indices cannot be averaged, so the nearest pixel is taken.
  if (source.type == R_IMG_PALETTED) maxFraction = 0;
  // Rounding down, not towards zero, keeps fractions positive: -0.25 is column -1 and 48 64ths.
  int column = std::floor(at.x), row = std::floor(at.y);
  int right = std::min<int>((at.x - column) * 64, maxFraction), up = std::min<int>((at.y - row) * 64, maxFraction);
  if (!hasAlpha) return {keepInRegion(column, row, right, up) ? blend(column, row, right, up) : fill};
  // With alpha, a point outside the region leaves the old colour and clears the alpha; the fill
  // colour plays no part.
  if (!region.contains(column, row)) return {before.pixel(x, y), 0};
  return blendWithAlpha(column, row, right, up, limit.value_or(region));
}

Pixel Setting::byArea(const std::array<Spot, 4>& corners) const {
  std::array<int64_t, 4> sums{};
  int64_t alphaSum = 0, total = 0;
  const Add add = [&](int x, int y, int64_t weight) {
    const int column = std::clamp(x, bounds.left, bounds.right), row = std::clamp(y, bounds.bottom, bounds.top);
    for (int i = 0; i < source.planes; ++i) sums[i] += weight * source.at(column, row, i);
    // Alpha is held to the image's edges, colour to the narrower bounds.
    alphaSum += weight * alpha.clamped(x, y);
    total += weight;
  };
  const auto fixed = [&](int i) {
    // Negative corners are moved to 0 before the triangles are formed, which changes the shape and
    // not just its cells.
    return Pair{int64_t(std::max(corners[i].x, 0.0) * 65536), int64_t(std::max(corners[i].y, 0.0) * 65536)};
  };
  // Both halves share the diagonal from corner 0 to corner 2, and a pixel on it collects weight
  // from each.
  addTriangle(fixed(0), fixed(1), fixed(2), add);
  addTriangle(fixed(0), fixed(2), fixed(3), add);
  // Cut pixels are summed exactly, so that a flat area stays flat, and the mean is cut down.
  Pixel pixel{{}, int(alphaSum / total)};
  for (int i = 0; i < source.planes; ++i) pixel.color.push_back(sums[i] / total);
  return pixel;
}

std::vector<Setting> settings() {
  return {Setting(R_IMG_RGB),
          Setting(R_IMG_CMYK, false, 300, 40).narrowed(),
          Setting(R_IMG_GRAY, true, 61, 280),
          Setting(R_IMG_RGB, true, 300, 40).narrowed(),
          Setting(R_IMG_LAB, false, 80, 31).narrowed(),
          Setting(R_IMG_PALETTED, false, 80, 31).narrowed(),
          Setting(R_IMG_PALETTED, true, 40, 31)};
}

}  // namespace test

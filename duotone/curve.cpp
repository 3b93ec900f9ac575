// An ink's curve from its handles.
//
// Each level's amount is the value of the polynomial through a window of up to four neighbouring handles, in Lagrange's
// form. The window slides on, by at most one handle a level, as the level passes its middle. Loaded handles may stand
// anywhere and in any order, so the products are 64-bit, and handles that repeat an x are dropped first.

#include "duotone/curve.h"

#include <zebplatform/support/guard.h>
#include <zebplatform/support/pixels.h>

#include <algorithm>
#include <iterator>

#include "duotone/handle_list.h"

namespace zeb {
namespace {

constexpr size_t kWindowWidth = 4;

bool isValid(const HANDLEPOINT& point) { return point.y >= 0 && point.y <= kFullInk; }

Points withoutRepeats(const Points& handles) {
  Points kept;
  for (const HANDLEPOINT& point : handles) {
    const auto hides = [&](const HANDLEPOINT& earlier) { return isValid(earlier) && earlier.x == point.x; };
    if (!isValid(point) || std::ranges::none_of(kept, hides)) kept.push_back(point);
  }
  return kept;
}

void drawLine(int first, int last, std::span<uint32_t, DUO_LEVELS> curve) {
  for (int level = 0; level < DUO_LEVELS; ++level) {
    curve[level] = saturate(first + level * (last - first) / (DUO_LEVELS - 1));
  }
}

double interpolate(std::span<const HANDLEPOINT> window, int level) {
  double sum = 0;
  for (const HANDLEPOINT& point : window) {
    int64_t numerator = 1, denominator = 1;
    for (const HANDLEPOINT& other : window) {
      if (&other == &point) continue;
      numerator *= level - other.x;
      denominator *= point.x - other.x;
    }
    sum += static_cast<double>(numerator) / static_cast<double>(denominator) * point.y;
  }
  return sum;
}

void drawThrough(std::span<const HANDLEPOINT> points, std::span<uint32_t, DUO_LEVELS> curve) {
  const size_t width = std::min(points.size(), kWindowWidth);
  size_t start = 0;
  for (int level = 0; level < DUO_LEVELS; ++level) {
    if (points[start + width / 2].x < level && start + width < points.size()) ++start;
    curve[level] = saturate(interpolate(points.subspan(start, width), level));
  }
}

}  // namespace

bool drawCurve(const Points& handles, std::span<uint32_t, DUO_LEVELS> curve) {
  const Points distinct = withoutRepeats(handles);
  Points valid;
  std::ranges::copy_if(distinct, std::back_inserter(valid), isValid);
  if (valid.empty()) return false;

  if (valid.size() == 2) {
    drawLine(distinct.front().y, distinct.back().y, curve);
  } else {
    drawThrough(valid, curve);
  }
  return true;
}

}  // namespace zeb

using namespace zeb;

int DUOCreateLinePoints(LINEINFODUO* ink) {
  return ink && guard(false, [&] { return drawCurve(pointsOf(*ink), ink->curve); });
}

// The slopes of a cubic spline at its knots.
//
// That the second derivative is continuous at each inner knot ties its slope to its two neighbours'. The two end
// equations say that the third derivative is continuous at the second knot and at the last but one. Together they are
// a tridiagonal system. Hosts store what comes out, so the mix of single and double precision stays as it is.

#include <zebimg/effects/distort.h>
#include <zebplatform/support/guard.h>

#include <span>
#include <vector>

namespace zeb {
namespace {

// below x the previous slope + diagonal x this one + above x the next = right.
struct Equation {
  float below;
  float diagonal;
  float above;
  float right;
};

struct Interval {
  float length;
  float slope;
};

Equation firstEquation(Interval a, Interval b) {
  const float both = b.length + a.length;
  const double right = (2.0 * b.length + 3.0 * a.length) * (a.slope * b.length) + b.slope * a.length * a.length;
  return {0, both * b.length, both * both, static_cast<float>(right)};
}

Equation innerEquation(Interval a, Interval b) {
  return {b.length, 2 * (b.length + a.length), a.length, 3 * (a.slope * b.length + b.slope * a.length)};
}

Equation lastEquation(Interval a, Interval b) {
  const float both = b.length + a.length;
  const double right =
      (3.0 * a.length * b.length + 2.0 * a.length * a.length) * b.slope + a.slope * b.length * b.length;
  return {both * both, both * a.length, 0, static_cast<float>(right)};
}

int solve(const std::vector<Equation>& equations, std::span<float> slopes) {
  std::vector<float> shares(slopes.size());
  float pivot = equations[0].diagonal;
  if (pivot == 0) return IMG_SPLINE_BAD_START;
  slopes[0] = equations[0].right / pivot;
  for (size_t i = 1; i < slopes.size(); ++i) {
    shares[i] = equations[i - 1].above / pivot;
    pivot = equations[i].diagonal - equations[i].below * shares[i];
    if (pivot == 0) return IMG_SPLINE_SINGULAR;
    slopes[i] = (equations[i].right - equations[i].below * slopes[i - 1]) / pivot;
  }
  for (size_t i = slopes.size() - 1; i > 0; --i) slopes[i - 1] -= slopes[i] * shares[i];
  return IMG_SPLINE_OK;
}

int computeSlopes(const float* x, const float* y, std::span<float> slopes) {
  std::vector<Interval> intervals;
  for (size_t i = 0; i + 1 < slopes.size(); ++i) {
    const float length = x[i + 1] - x[i];
    if (length == 0) return i < 2 ? IMG_SPLINE_BAD_START : IMG_SPLINE_SINGULAR;
    intervals.push_back({length, (y[i + 1] - y[i]) / length});
  }

  std::vector<Equation> equations{firstEquation(intervals[0], intervals[1])};
  for (size_t i = 1; i < intervals.size(); ++i) equations.push_back(innerEquation(intervals[i - 1], intervals[i]));
  equations.push_back(lastEquation(intervals[intervals.size() - 2], intervals.back()));
  return solve(equations, slopes);
}

}  // namespace
}  // namespace zeb

using namespace zeb;

int IMGWarpComputeDerivatives(float* x, float* y, float* slopes, int n) {
  if (!x || !y || !slopes || n < 3) return IMG_SPLINE_BAD_START;
  return guard<int>(IMG_SPLINE_BAD_START, [&] { return computeSlopes(x, y, {slopes, static_cast<size_t>(n)}); });
}

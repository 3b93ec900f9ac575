// Small arithmetic that several families need: angles, and numbers cut into a range.
#pragma once

#include <algorithm>
#include <numbers>

namespace zeb {

inline constexpr double kRadiansPerDegree = std::numbers::pi / 180;

/// `value` cut toward zero and into a range, however large it is. What is no number becomes the least.
constexpr int wholeWithin(double value, int least, int most) {
  return value > least ? static_cast<int>(std::min<double>(value, most)) : least;
}

}  // namespace zeb

// Sines and cosines for a mapping to be written over: the standard library's, which define the result, and polynomials
// that the compiler can vectorise, which find the same result sooner nearly everywhere (see frame.h).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace zeb {

/// The nearest whole number to a value below 2^51, in two additions.
inline double nearestWhole(double value) { return (value + 0x1.8p52) - 0x1.8p52; }

struct ExactTrig {
  static double sin(double angle) { return std::sin(angle); }
  static double cos(double angle) { return std::cos(angle); }
  static double sinOfAcute(double angle) { return std::sin(angle); }
};

/// A Taylor series of `Terms` terms.
template <size_t Terms>
struct SeriesTrig {
  static_assert(Terms % 2 == 0);

  static double sin(double angle) { return sineOfTurns(angle * kTurnsPerRadian); }
  static double cos(double angle) { return sineOfTurns(angle * kTurnsPerRadian + 0.25); }
  /// The same as `sin` for an angle from 0 to a quarter turn, where there is nothing to reduce; anything else for other
  /// angles.
  static double sinOfAcute(double angle) { return sineWithinQuarter(angle * kTurnsPerRadian); }

 private:
  static constexpr double kTurnsPerRadian = std::numbers::inv_pi / 2;

  // The Taylor series of sin(2 pi t) / t in t^2, highest power first.
  static constexpr std::array<double, Terms> kSeries = [] {
    constexpr double kTurn = 2 * std::numbers::pi;
    std::array<double, Terms> series{};
    double term = kTurn;
    for (int i = 1; i <= int{Terms}; ++i) {
      series[Terms - i] = term;
      term *= -kTurn * kTurn / (2 * i * (2 * i + 1));
    }
    return series;
  }();

  static double sineOfTurns(double turns) {
    const double withinHalf = turns - nearestWhole(turns);
    return sineWithinQuarter(std::max(std::min(withinHalf, 0.5 - withinHalf), -0.5 - withinHalf));
  }

  static double sineWithinQuarter(double withinQuarter) {
    // Two short chains of dependent steps finish sooner than one long one.
    const double square = withinQuarter * withinQuarter, fourth = square * square;
    double odd = kSeries[0], even = kSeries[1];
    for (size_t i = 2; i < kSeries.size(); i += 2) {
      odd = odd * fourth + kSeries[i];
      even = even * fourth + kSeries[i + 1];
    }
    return (odd * square + even) * withinQuarter;
  }
};

/// Within 1e-15 x (1 + |angle|) of the truth.
using QuickTrig = SeriesTrig<10>;
/// Within 1e-11 x (1 + |angle|) of the truth, for a mapping that says how far that can put its points off.
using RoughTrig = SeriesTrig<8>;

}  // namespace zeb

// erf(x) is the regularised incomplete gamma function P(1/2, x^2). It is summed here in single precision, and not left
// to `std::erf`, because the last bits of the tables show in the noise.

#include "filters/noise_distribution.h"

#include <cmath>

namespace zeb {
namespace {

constexpr int kMaxTerms = 100;
constexpr float kPrecision = 3e-7f;

// ln Gamma(a), by Lanczos' series.
float IMGLogGamma(double a) {
  constexpr double kCoefficients[] = {76.18009172947146,  -86.50532032941678,   24.01409824083091,
                                      -1.231739572450155, 0.001208650973866179, -0.000005395239384953};
  double sum = 1.000000000190015;
  for (int n = 1; const double coefficient : kCoefficients) sum += coefficient / (a + n++);
  const double shifted = a + 5.5;
  return static_cast<float>(std::log(2.5066282746310007 * sum / a) - (shifted - (a + 0.5) * std::log(shifted)));
}

// x^a e^-x / Gamma(a), which both expansions have in front.
double leadingFactor(double a, double x) { return std::exp(a * std::log(x) - x - IMGLogGamma(a)); }

// P(a, x) from its series, which converges quickly below a + 1.
float IMGIncompleteGammaSeries(float a, float x) {
  if (x <= 0) return 0;
  float term = 1 / a, sum = term;
  for (int n = 1; n <= kMaxTerms && term >= sum * kPrecision; ++n) {
    term = term * x / (a + n);
    sum += term;
  }
  return static_cast<float>(sum * leadingFactor(a, x));
}

// 1 - P(a, x) from its continued fraction, by Lentz's method; for x from a + 1 on.
float IMGIncompleteGammaCF(float a, float x) {
  constexpr float kTiny = 1e-30f;
  const auto offZero = [=](float value) { return std::abs(value) < kTiny ? kTiny : value; };
  float denominator = x + 1 - a, upper = 1e30f, lower = 1 / denominator, fraction = lower;
  for (int i = 1; i <= kMaxTerms; ++i) {
    const float numerator = -i * (i - a);
    denominator += 2;
    lower = 1 / offZero(numerator * lower + denominator);
    upper = offZero(denominator + numerator / upper);
    fraction *= lower * upper;
    if (std::abs(lower * upper - 1) < kPrecision) break;
  }
  return static_cast<float>(leadingFactor(a, x) * fraction);
}

float errorFunction(float x) {
  const float square = x * x;
  return square < 1.5f ? IMGIncompleteGammaSeries(0.5f, square) : 1 - IMGIncompleteGammaCF(0.5f, square);
}

}  // namespace

void fillDistribution(std::span<float> distribution) {
  for (int i = 0; i < kDistributionSize; ++i) distribution[i] = 128 * errorFunction(i * 2.25f / kDistributionSize);
}

void fillInverse(std::span<float> inverse, std::span<const float> distribution) {
  constexpr int kLast = kDistributionSize - 1;
  int below = 0;
  for (int i = 0; i < kDistributionSize; ++i) {
    const float value = i / 40.0f;
    while (below < kLast && distribution[below + 1] < value) ++below;
    const float rise = below < kLast ? distribution[below + 1] - distribution[below] : 0;
    inverse[i] = rise == 0 ? below : below + (value - distribution[below]) / rise;
  }
}

}  // namespace zeb

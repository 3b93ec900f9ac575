// A light's direction and cone, and the span of a row that the cone covers.
//
// Along a row, the cosine of the angle to the cone's axis is (dirX r + rowDot) / sqrt(r^2 + rowDist2), r columns from
// the light. Squaring "this equals cosOuter" gives a quadratic in r. Its roots include those of the mirror cone, which
// are weeded out by putting them back in; the crossings that remain bound the span.

#include "distort/light_geometry.h"

#include <array>
#include <cmath>

namespace zeb {
namespace {

constexpr double kTolerance = 0.000001;

double cosOfHalfAngle(double degrees) { return std::cos(std::min(180.0, degrees) * kRadiansPerDegree); }

struct Span {
  IMG_LIGHT_SPAN kind;
  int64_t left = 0;
  int64_t right = 0;
};

struct ConeRow {
  Span span() const {
    if (std::abs(cosOuter) < kTolerance) {  // The cone is a half space.
      if (std::abs(dirX) < kTolerance) return rowDot < -kTolerance ? Span{IMG_SPAN_NONE} : whole();
      return spanFrom(lightX - wholePartOf(rowDot / dirX));
    }

    const double cosSquared = cosOuter * cosOuter;
    const double a = dirX * dirX / cosSquared - 1;
    const double b = 2 * dirX * rowDot / cosSquared;
    const double c = rowDot * rowDot / cosSquared - rowDist2;
    const double discriminant = b * b - 4 * a * c;
    if (std::abs(discriminant) <= kTolerance && std::sqrt(rowDist2) < kTolerance) return spanFrom(lightX);
    if (!(discriminant > kTolerance)) return uncrossed();

    std::array<int64_t, 2> crossings{};
    int count = 0;
    const auto consider = [&](double r) {
      if (std::abs(cosineAt(r) - cosOuter) < kTolerance) crossings[count++] = lightX + wholePartOf(r);
    };
    if (std::abs(a) > kTolerance) {
      consider((std::sqrt(discriminant) - b) / (a * 2));
      consider((-std::sqrt(discriminant) - b) / (a * 2));
    } else {
      consider(-c / b);
    }
    if (count == 0) return uncrossed();
    return count == 1 ? spanFrom(crossings[0]) : spanBetween(crossings[0], crossings[1]);
  }

  double cosineAt(double r) const { return (dirX * r + rowDot) / nonZero(std::sqrt(r * r + rowDist2)); }
  bool covers(int64_t column) const { return cosineAt(static_cast<double>(column - lightX)) >= cosOuter; }

  Span whole() const { return {IMG_SPAN_COLUMNS, 0, lastColumn}; }
  Span uncrossed() const { return cosOuter > 0 ? Span{IMG_SPAN_NONE} : whole(); }

  Span spanFrom(int64_t crossing) const {
    const bool coversFirst = covers(0), coversLast = covers(lastColumn);
    if ((!coversFirst && crossing < 0) || (!coversLast && crossing > lastColumn)) return {IMG_SPAN_NONE};
    return {IMG_SPAN_COLUMNS, coversFirst ? 0 : crossing, coversLast ? lastColumn : crossing};
  }

  Span spanBetween(int64_t one, int64_t other) const {
    const int64_t left = std::max<int64_t>(0, std::min(one, other)), right = std::min(lastColumn, std::max(one, other));
    if (right < 0 || left > lastColumn) return uncrossed();
    return {cosOuter < 0 ? IMG_SPAN_TEST_EACH : IMG_SPAN_COLUMNS, left, right};
  }

  double rowDot;
  double rowDist2;
  double dirX;
  int64_t lightX;
  double cosOuter;
  int64_t lastColumn;
};

}  // namespace

Vector directionOf(const LIGHTSOURCETYPE& light) {
  const double azimuth = light.azimuth * kRadiansPerDegree, elevation = light.elevation * kRadiansPerDegree;
  return {std::sin(azimuth) * std::cos(elevation), -std::cos(azimuth) * std::cos(elevation), std::sin(elevation)};
}

Cone::Cone(const LIGHTSOURCETYPE& light)
    : cosOuter(cosOfHalfAngle(light.coneAngle * 0.5)),
      cosInner(cosOfHalfAngle(static_cast<double>(focusOf(light)) * light.coneAngle * 0.5 / 100)) {}

}  // namespace zeb

using namespace zeb;

double LFXGetScaleFactorOther(LIGHTSOURCETYPE*, int width, int height) {
  return std::sqrt(static_cast<double>(width) * height) / 450;
}

void CalcSourceDirVector(LIGHTSOURCETYPE* light, double* vector) {
  if (!light || !vector) return;
  const Vector direction = directionOf(*light);
  vector[0] = direction.x;
  vector[1] = direction.y;
  vector[2] = direction.z;
}

int GetScanLineEndpoints(int* left, int* right, double rowDot, double rowDist2, double dirX, int lightX,
                         double cosOuter, int width) {
  if (!left || !right) return IMG_SPAN_NONE;
  const Span span = ConeRow{rowDot, rowDist2, dirX, lightX, cosOuter, int64_t{width} - 1}.span();
  if (span.kind == IMG_SPAN_NONE) return span.kind;
  *left = static_cast<int>(std::clamp<int64_t>(span.left, INT32_MIN, INT32_MAX));
  *right = static_cast<int>(std::clamp<int64_t>(span.right, INT32_MIN, INT32_MAX));
  return span.kind;
}

// A row is not traced pixel by pixel but in runs. Where a run starts, its cell is located and the point is worked out
// at which the row leaves that cell; the same for the row above tells how far the run stays clear of the cell's upper
// boundary. Only the pixels beyond these two marks are looked at one by one, and the fraction of a pixel at which the
// boundary crosses becomes the weight of the neighbouring cell.
//
// The centre may be any two 32-bit numbers, so positions take 64 bits and their squares are unsigned. Crossings stay
// floating point, since a ray that is nearly parallel to a row meets it very far away.

#include "filters/polar_grid.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "arithmetic/basics.h"
#include "filters/blend.h"

namespace zeb {
namespace {

uint64_t squared(int64_t value) { return static_cast<uint64_t>(value) * static_cast<uint64_t>(value); }

int weightOf(double share) { return static_cast<int>(kFullWeight * share); }

}  // namespace

// A cell, as found from one position in it.
struct PolarGrid::Place {
  PolarCell cell;
  bool isOnStartRay;
};

// Where a row or a column leaves a cell.
struct PolarGrid::Crossing {
  // The sector's boundary comes first if it lies between `from` and this crossing of the ring's.
  Crossing orRayAt(double position, int64_t from) const {
    const double pixel = std::floor(position);
    return pixel < from || pixel > last ? *this : Crossing{position, pixel};
  }

  // The share of the last pixel that lies inside the cell.
  double inside() const { return exact - last; }

  double exact;
  double last;  // The last pixel inside the cell.
  bool isMovedBack = false;
};

PolarGrid::PolarGrid(int ringWidth, int sectorDegrees) : ringWidth_(ringWidth) {
  const int perHalfTurn = static_cast<int>(std::numbers::pi / (sectorDegrees * kRadiansPerDegree) + 0.5);
  // A little too wide, so that the angle pi still falls into the last sector.
  sectorAngle_ = std::numbers::pi / (perHalfTurn - 0.01);
  const int sectors = std::max(perHalfTurn, 1);
  for (int sector = -sectors; sector < sectors; ++sector) {
    const double start = sector * sectorAngle_;
    slopes_.push_back({std::tan(start), std::tan(start + sectorAngle_)});
  }
}

PolarPoint PolarGrid::pointIn(const PolarCell& cell, int quarters) const {
  const double angle = quarters * (sectorAngle_ * 0.25) + (cell.radius == 0 ? 0 : cell.sector * sectorAngle_);
  const auto quarterRing = ringWidth_ / 4;
  const auto distance = static_cast<double>(quarters * quarterRing + cell.radius);
  return {static_cast<int64_t>(std::cos(angle) * distance), static_cast<int64_t>(std::sin(angle) * distance)};
}

PolarGrid::Place PolarGrid::placeOf(int64_t x, int64_t y) const {
  const double distance = std::sqrt(static_cast<double>(squared(x) + squared(y)));
  const double angle = std::atan2(static_cast<double>(y), static_cast<double>(x));
  const double sector = std::floor(angle / sectorAngle_);
  return {{static_cast<int64_t>(distance / ringWidth_) * ringWidth_, static_cast<int>(sector)},
          angle == sector * sectorAngle_};
}

// For a row, `along` is x and `across` is y; for a column the other way round.
PolarGrid::Crossing PolarGrid::ringCrossing(const PolarCell& cell, int64_t along, int64_t across) const {
  const bool leavesOutward = along > 0 || cell.radius <= std::abs(across);
  const uint64_t radiusSquared = squared(leavesOutward ? cell.radius + ringWidth_ : cell.radius);
  const double halfChord = std::sqrt(static_cast<double>(radiusSquared - std::min(radiusSquared, squared(across))));
  const double exact = along < 0 && -halfChord >= along ? -halfChord : halfChord;
  const bool isMovedBack = exact == std::floor(exact) && across > 0;
  return {exact, std::floor(exact) - isMovedBack, isMovedBack};
}

PolarGrid::Crossing PolarGrid::rowCrossing(const Place& place, int64_t x, int64_t y) const {
  const Crossing ring = ringCrossing(place.cell, x, y);
  const Slopes& slopes = slopesOf(place.cell);
  const double slope = place.isOnStartRay || y > 0 ? slopes.start : y < 0 ? slopes.end : 0;
  return slope == 0 || place.cell.radius == 0 ? ring : ring.orRayAt(y / slope, x);
}

PolarGrid::Crossing PolarGrid::columnCrossing(const Place& place, int64_t x, int64_t y) const {
  const Crossing ring = ringCrossing(place.cell, y, x);
  const Slopes& slopes = slopesOf(place.cell);
  const double slope = place.isOnStartRay || x < 0 ? slopes.start : x > 0 ? slopes.end : 0;
  return slope == 0 || place.cell.radius == 0 ? ring : ring.orRayAt(x * slope, y);
}

// Goes along one row.
class PolarGrid::Tracer {
 public:
  Tracer(const PolarGrid& grid, PolarPoint start) : grid_(grid), x_(start.x), y_(start.y) {
    startRun(grid_.placeOf(x_, y_));
  }

  // Makes a fresh span the one that starts at the next pixel, and answers its length, which is at most `limit`.
  int next(PolarSpan& span, int limit) {
    aboveScale_ = kFullWeight;
    const bool hasLookedAbove = std::exchange(mustLookAbove_, false);
    if (hasLookedAbove) lookAbove();
    span.cell = place_.cell;
    if (const double clear = std::min(runEnd_.last, clearUntil_) - x_; clear > 0) {
      span.length = static_cast<int>(std::min<double>(clear, limit));
      x_ += span.length;
      return span.length;
    }

    const bool endsRun = x_ >= runEnd_.last;
    const Place right = endsRun ? grid_.placeOf(x_ + 1, y_) : place_;
    span.right = right.cell;
    if (endsRun) span.rightWeight = runEnd_.isMovedBack ? kFullWeight : weightOf(1 - runEnd_.inside());
    if (x_ >= clearUntil_ || span.rightWeight > 0) span.aboveWeight = aboveWeight(right, span.rightWeight);
    if (span.aboveWeight > 0) span.above = hasLookedAbove ? above_ : grid_.placeOf(x_, y_ + 1).cell;
    ++x_;
    if (endsRun) startRun(right);
    return span.length = 1;
  }

 private:
  void startRun(const Place& place) {
    place_ = place;
    runEnd_ = grid_.rowCrossing(place_, x_, y_);
    mustLookAbove_ = true;
  }

  void lookAbove() {
    const Place above = grid_.placeOf(x_, y_ + 1);
    const Crossing end = grid_.rowCrossing(above, x_, y_ + 1);
    above_ = above.cell;
    const bool isSameCell = above_ == place_.cell;
    clearUntil_ = isSameCell ? end.last : x_;
    if (!isSameCell && end.last == x_) aboveScale_ = weightOf(end.inside());
  }

  // Where the run's own cell does not end in this pixel, the one to its right may.
  int aboveWeight(const Place& right, int rightWeight) {
    Crossing top = grid_.columnCrossing(place_, x_, y_);
    if (top.last != y_ && rightWeight > 0) {
      top = grid_.columnCrossing(right, x_ + 1, y_);
      aboveScale_ = rightWeight;
    }
    mustLookAbove_ = top.last != y_;
    return mustLookAbove_ ? 0 : weightOf(1 - top.inside()) * aboveScale_ / kFullWeight;
  }

  const PolarGrid& grid_;
  int64_t x_;
  const int64_t y_;
  Place place_;
  Crossing runEnd_;
  PolarCell above_;        // As last looked at.
  double clearUntil_ = 0;  // Left of this, the pixels above lie in the run's cell too.
  bool mustLookAbove_;
  int aboveScale_ = kFullWeight;  // Less where the cell above covers only some of the pixel's width.
};

void PolarGrid::traceRow(PolarPoint start, int skip, int length, std::vector<PolarSpan>& spans) const {
  spans.clear();
  Tracer tracer(*this, start);
  for (PolarSpan unseen; skip > 0; unseen = {}) skip -= tracer.next(unseen, skip);
  while (length > 0) length -= tracer.next(spans.emplace_back(), length);
}

}  // namespace zeb

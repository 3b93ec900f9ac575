// The geometry of circular pixelate: rings about a centre, cut into sectors. Positions here are relative to the centre.
#pragma once

#include <cstdint>
#include <vector>

namespace zeb {

struct PolarCell {
  bool operator==(const PolarCell&) const = default;

  int64_t radius = 0;  ///< The ring's inner one.
  int sector = 0;      ///< Counted from the positive x axis; negative below it.
};

/// Pixels of a row that show the same. It is either any number that lie in one cell, or a single pixel through which a
/// boundary passes, and which then has a share of the cells to its right and above.
struct PolarSpan {
  int length = 0;
  PolarCell cell;
  int rightWeight = 0;  ///< In 256ths. A neighbour without weight means nothing.
  PolarCell right;
  int aboveWeight = 0;
  PolarCell above;
};

struct PolarPoint {
  int64_t x;
  int64_t y;
};

class PolarGrid {
 public:
  /// Both are above 0. Sectors are widened or narrowed so that a whole number of them make half a turn.
  PolarGrid(int ringWidth, int sectorDegrees);

  /// The point that lies `quarters` fourths along the cell's diagonal. The innermost ring is taken as a single cell.
  PolarPoint pointIn(const PolarCell& cell, int quarters) const;

  /// Traces a row from `start` to the right, and replaces `spans` by those of `length` pixels after the first `skip`.
  /// The weights of the first few pixels depend slightly on where the trace starts.
  void traceRow(PolarPoint start, int skip, int length, std::vector<PolarSpan>& spans) const;

 private:
  class Tracer;
  struct Place;
  struct Crossing;

  /// The tangents of the rays that bound a sector; 0 for the positive x axis, and for no other ray.
  struct Slopes {
    double start;
    double end;
  };

  Place placeOf(int64_t x, int64_t y) const;
  const Slopes& slopesOf(const PolarCell& cell) const { return slopes_[cell.sector + slopes_.size() / 2]; }
  Crossing ringCrossing(const PolarCell& cell, int64_t along, int64_t across) const;
  Crossing rowCrossing(const Place& place, int64_t x, int64_t y) const;
  Crossing columnCrossing(const Place& place, int64_t x, int64_t y) const;

  int ringWidth_;
  double sectorAngle_;
  std::vector<Slopes> slopes_;
};

}  // namespace zeb

// The sphere of map object: inside an ellipse, each pixel's offset from the centre is scaled by a factor from a table.

#include "distort/frame.h"
#include "distort/map_object.h"
#include "distort/wire_point.h"

namespace zeb {
namespace {

// Entry i is for the squared radius i / 100 (entry 0 for 0.005), to four decimals. Each profile undoes the other.
constexpr int kBands = 100;

// sin(r pi / 2) / r
constexpr double IMGMapObjectSinTable[kBands] = {
    1.5676, 1.5643, 1.5579, 1.5515, 1.5451, 1.5387, 1.5323, 1.5260, 1.5196, 1.5133, 1.5070, 1.5007, 1.4944,
    1.4882, 1.4819, 1.4757, 1.4695, 1.4633, 1.4571, 1.4509, 1.4448, 1.4386, 1.4325, 1.4264, 1.4203, 1.4142,
    1.4082, 1.4021, 1.3961, 1.3901, 1.3841, 1.3781, 1.3721, 1.3661, 1.3602, 1.3543, 1.3484, 1.3425, 1.3366,
    1.3307, 1.3249, 1.3190, 1.3132, 1.3074, 1.3016, 1.2958, 1.2901, 1.2843, 1.2786, 1.2729, 1.2672, 1.2615,
    1.2558, 1.2501, 1.2445, 1.2389, 1.2332, 1.2276, 1.2221, 1.2165, 1.2109, 1.2054, 1.1998, 1.1943, 1.1888,
    1.1833, 1.1779, 1.1724, 1.1670, 1.1615, 1.1561, 1.1507, 1.1453, 1.1399, 1.1346, 1.1292, 1.1239, 1.1186,
    1.1133, 1.1080, 1.1027, 1.0974, 1.0922, 1.0869, 1.0817, 1.0765, 1.0713, 1.0661, 1.0610, 1.0558, 1.0507,
    1.0455, 1.0404, 1.0353, 1.0302, 1.0252, 1.0201, 1.0151, 1.0100, 1.0050};

// (2 / pi) asin(r) / r
constexpr double IMGMapObjectAsinTable[kBands] = {
    0.6372, 0.6377, 0.6388, 0.6398, 0.6409, 0.6420, 0.6432, 0.6443, 0.6454, 0.6466, 0.6477, 0.6489, 0.6501,
    0.6513, 0.6525, 0.6537, 0.6549, 0.6562, 0.6575, 0.6587, 0.6600, 0.6613, 0.6626, 0.6640, 0.6653, 0.6667,
    0.6680, 0.6694, 0.6708, 0.6723, 0.6737, 0.6752, 0.6767, 0.6782, 0.6797, 0.6812, 0.6828, 0.6844, 0.6860,
    0.6876, 0.6892, 0.6909, 0.6926, 0.6943, 0.6961, 0.6978, 0.6996, 0.7015, 0.7033, 0.7052, 0.7071, 0.7091,
    0.7110, 0.7131, 0.7151, 0.7172, 0.7193, 0.7215, 0.7237, 0.7259, 0.7282, 0.7306, 0.7330, 0.7354, 0.7379,
    0.7405, 0.7431, 0.7458, 0.7485, 0.7513, 0.7542, 0.7571, 0.7602, 0.7633, 0.7665, 0.7698, 0.7732, 0.7767,
    0.7804, 0.7841, 0.7880, 0.7921, 0.7963, 0.8007, 0.8052, 0.8100, 0.8151, 0.8204, 0.8259, 0.8319, 0.8382,
    0.8449, 0.8522, 0.8602, 0.8689, 0.8787, 0.8898, 0.9028, 0.9189, 0.9409};

double strengthOf(int percent) { return std::abs(percent) / 20.0; }

struct Sphere : Mapping {
  using Corner = std::optional<Point>;
  static constexpr auto sampleRow = copyPixels;

  // For a point inside the ellipse. Both axes are scaled alike, but each rounds in its own way. Outside it the last
  // entry is read, so that a row may be scaled as a vector loop and the points that stay chosen afterwards.
  Point scaledOffsetOf(Point point) const {
    const Point offset = ellipse.normalised(point), radii = ellipse.halfAxes;
    const double band = offset.squaredLength() * kBands;
    const double scale = table[band < kBands ? static_cast<int>(band) : kBands - 1];
    return {((scale - 1) * offset.x * strength + offset.x) * radii.x,
            scale * (radii.y * offset.y * strength) + radii.y * offset.y * (1 - strength)};
  }

  // Without strength nothing is computed, since rounding alone would move pixels.
  bool moves(Point point) const { return (strength != 0) & ellipse.holds(point); }

  Point sourceOf(Point pixel) const {
    const Point moved = scaledOffsetOf(pixel) + ellipse.centre;
    const bool isMoved = moves(pixel);
    return {isMoved ? moved.x : pixel.x, isMoved ? moved.y : pixel.y};
  }

  Corner cornerOf(Point pixel) const {
    const Point corner = pixel - kHalfPixel;
    return moves(corner) ? Corner(sourceOf(corner)) : std::nullopt;
  }

  Footprint footprintOf(Point pixel, const Corners<Corner>& corners) const {
    const auto& [lowerLeft, upperLeft, upperRight, lowerRight] = corners;
    if (!lowerLeft || !upperLeft || !upperRight || !lowerRight) return Quad{pixel, pixel, pixel, pixel};
    return Quad{*lowerLeft, *upperLeft, *upperRight, *lowerRight};
  }

  Ellipse ellipse;
  const double* table;
  double strength;
};

}  // namespace

int mapOntoSphere(const EFFECT_DATA& run, IMGPROGRESS* progress, int percent, Point centre, bool byArea) {
  const double* table = percent < 0 ? IMGMapObjectSinTable : IMGMapObjectAsinTable;
  const Sphere sphere{{}, {centre, sizeOf(run.srcBounds) * 0.5}, table, strengthOf(percent)};
  return distort(run, progress, sphere, byArea ? sampleByArea<Sphere> : sampleByPoint<Sphere>);
}

Point movedOnSphere(Point point, MAPOBJECTWIREFRAME& wire, const tagRECT& bounds) {
  if (!wire.sphereTable) {
    // The grid goes forward where the picture looks back, so it takes the other table.
    wire.sphereTable = wire.percent > 0 ? IMGMapObjectSinTable : IMGMapObjectAsinTable;
    wire.percent = std::abs(wire.percent);
    wire.factor = strengthOf(wire.percent);
    storeHalfAxes(wire, sizeOf(bounds) * 0.5);
    wire.centreX = bounds.left + wire.halfWidth;
    wire.centreY = bounds.bottom + wire.halfHeight;
  }
  const Ellipse ellipse({std::trunc(wire.centreX), std::trunc(wire.centreY)}, {wire.halfWidth, wire.halfHeight});
  const Sphere sphere{{}, ellipse, wire.sphereTable, wire.factor};
  const Point offset = ellipse.holds(point) ? sphere.scaledOffsetOf(point) : point - ellipse.centre;
  return Point{wire.centreX, wire.centreY} + offset;
}

}  // namespace zeb

// Zigzag: waves run outward from a centre, and the style says how the wave at a pixel's distance moves it.

#include <cstdlib>

#include "distort/frame.h"
#include "distort/wire_point.h"
#include "distort/zigzag_waves.h"

namespace zeb {
namespace {

struct Words {
  int32_t style, waves, amplitude, damping, centreX, centreY, quality, unused7;
};

bool isStyle(int style) { return IMG_ZIGZAG_DIAGONAL <= style && style <= IMG_ZIGZAG_TURN; }

Point zigzagCentreIn(const tagRECT& bounds, int x, int y) {
  return y == IMG_CENTRE_OF_BOUNDS ? middleOf(bounds) : centreIn(bounds, x, y);
}

// The wave at some distance from the centre.
struct Swell {
  double distance;
  double height;
};

double bearingOf(int style, Point inPlane) { return style == IMG_ZIGZAG_TURN ? std::atan2(inPlane.y, inPlane.x) : 0; }

// How a swell moves a point, for the picture and the wireframe alike.
struct Sway {
  // `bearing` is the point's angle in the waves' plane, which only the turn needs.
  Point moved(int style, Point point, double bearing, Swell swell) const {
    const auto [distance, height] = swell;
    if (style == IMG_ZIGZAG_DIAGONAL) return {point.x - height, point.y + height};
    if (style == IMG_ZIGZAG_RADIAL) {
      return centre + (point - centre) * (distance * kEntriesPerPixel >= 1 ? height / distance + 1 : distance);
    }
    return Point{std::cos(bearing - height), std::sin(bearing - height)} * (invScale * distance) + centre;
  }

  Point centre;
  Point invScale;
};

struct ZigzagRun {
  int style;
  Sway sway;
  WavePlane plane;
  const double* table;
  Point lowEdges;  // The region's left and bottom with alpha, else infinitely far.
  bool byArea;
};

// With the style fixed, the loop over a row has no choices to make.
template <IMG_ZIGZAG_STYLE Style>
struct Zigzag : Mapping, ZigzagRun {
  Point inPlane(Point point) const { return (point - sway.centre) * plane.scale + kHalfPixel; }

  bool isMoved(double distance) const { return Style == IMG_ZIGZAG_TURN || distance < plane.radius; }

  // Interpolated by a fraction of the given precision.
  template <class Precision>
  Swell swellAt(double distance) const {
    const double place = distance * kEntriesPerPixel;
    const int entry = static_cast<int>(place);
    const double fraction = static_cast<Precision>(place) - static_cast<Precision>(entry);
    return {distance, (1 - fraction) * table[entry] + fraction * table[entry + 1]};
  }

  // Half a pixel less, but with alpha not out of the region for that alone. A coordinate that rounds to a whole number
  // when 30000 is added is that number.
  static double lowered(double coordinate, double edge) {
    const double lower = coordinate >= edge ? std::max(coordinate - 0.5, edge) : coordinate - 0.5;
    return std::max(lower, std::trunc(lower + 30000) - 30000);
  }

  Point sourceOf(Point pixel) const {
    const Point offset = inPlane(pixel);
    const double distance = std::sqrt(offset.squaredLength());
    if (!isMoved(distance)) return pixel;
    const Point source = sway.moved(Style, pixel, bearingOf(Style, offset), swellAt<double>(distance));
    return Style == IMG_ZIGZAG_TURN ? source.narrowed() : source;
  }

  Point adjusted(Point source) const { return {lowered(source.x, lowEdges.x), lowered(source.y, lowEdges.y)}; }

  Swell cornerOf(Point pixel) const { return swellAt<float>(std::sqrt(inPlane(pixel - kHalfPixel).squaredLength())); }

  // Each corner is the pixel itself, moved by the swell at that corner.
  Footprint footprintOf(Point pixel, const Corners<Swell>& corners) const {
    const Point offset = inPlane(pixel);
    if (!isMoved(std::sqrt(offset.squaredLength()))) return sourceOf(pixel);
    const double bearing = bearingOf(Style, offset);
    const auto by = [&](Swell swell) {
      return (sway.moved(Style, pixel, bearing, swell).narrowed() - kHalfPixel).narrowed();
    };
    const Quad area{by(corners.lowerLeft), by(corners.upperLeft), by(corners.upperRight), by(corners.lowerRight)};
    return std::ranges::all_of(area, &Point::isFinite) ? Footprint(area) : sourceOf(pixel);
  }
};

// This run's table: that of the record's first run, unless this one reaches farther.
std::vector<double> waveTableFor(const EFFECT_DATA& run, IMGMAPPARAMS& effect, Point centre) {
  const size_t length = *require(waveTableLength(RIPUnionRRect(run.srcBounds, run.srcRect), centre));
  const auto words = wordsOf<Words>(effect);
  return WaveMemory::tableFor(effect.effectParams, {words.waves, words.amplitude, words.damping, words.style},
                              WavePlane(run.srcBounds).radius, length);
}

int IMGZigzagTileGroup(const DistortedBlock& block, const ZigzagRun& zigzag) {
  const auto sample = [&](const auto& mapping) {
    return zigzag.byArea ? sampleByArea(block, mapping) : sampleByPoint(block, mapping);
  };
  if (zigzag.style == IMG_ZIGZAG_DIAGONAL) return sample(Zigzag<IMG_ZIGZAG_DIAGONAL>{{}, zigzag});
  if (zigzag.style == IMG_ZIGZAG_RADIAL) return sample(Zigzag<IMG_ZIGZAG_RADIAL>{{}, zigzag});
  return sample(Zigzag<IMG_ZIGZAG_TURN>{{}, zigzag});
}

// The style is read as the word holds at each run, since a host may change it after the Prep.
int refusalOfStyle(const EFFECT_DATA&, const IMGMAPPARAMS& effect) {
  return isStyle(wordsOf<Words>(effect).style) ? IMG_OK : IMG_ERR_UNSUPPORTED;
}

int IMGZigzagImage(EFFECT_DATA* run, IMGMAPPARAMS* effect, IMGPROGRESS* progress) {
  if (const int code = refusalOfStyle(*run, *effect); code != IMG_OK) return code;
  const auto words = wordsOf<Words>(*effect);
  const Point centre = zigzagCentreIn(run->srcBounds, words.centreX, words.centreY);
  const WavePlane plane(run->srcBounds);
  const std::vector<double> table = waveTableFor(*run, *effect, centre);
  const ZigzagRun zigzag{.style = words.style,
                         .sway = {centre, plane.scale.reciprocal()},
                         .plane = plane,
                         .table = table.data(),
                         .lowEdges = bothHaveAlpha(*run) ? pointAt(run->srcRegion.left, run->srcRegion.bottom)
                                                         : Point{-HUGE_VAL, -HUGE_VAL},
                         .byArea = words.quality == IMG_SAMPLE_BY_AREA};
  return distort(*run, progress, zigzag, IMGZigzagTileGroup);
}

// The state has no field for its table's last index, so that is kept just before the first entry.
constexpr int kLastIndex = -1;

bool initialise(ZIGZAGWIREFRAME& wire, const tagRECT& bounds) {
  const Point centre = zigzagCentreIn(bounds, wire.centreX, wire.centreY);
  wire.centreX = static_cast<int32_t>(centre.x);
  wire.centreY = static_cast<int32_t>(centre.y);
  const WavePlane plane(bounds);
  wire.scaleX = plane.scale.x;
  wire.scaleY = plane.scale.y;
  wire.invScaleX = 1 / plane.scale.x;
  wire.invScaleY = 1 / plane.scale.y;

  const std::optional<size_t> length = waveTableLength(bounds, centre);
  void* memory = length ? std::calloc(*length + 1, sizeof(double)) : nullptr;
  if (!memory) return false;
  wire.table = static_cast<double*>(memory) - kLastIndex;
  wire.table[kLastIndex] = static_cast<double>(*length - 1);
  IMGZigzagBuildWaveTable({wire.waves, wire.amplitude, wire.damping, wire.style}, plane.radius, {wire.table, *length});
  return true;
}

void reset(ZIGZAGWIREFRAME& wire) {
  if (wire.table) std::free(std::exchange(wire.table, nullptr) + kLastIndex);
}

// The picture looks back to where a pixel comes from; the grid goes forward, so its swell is the opposite one.
std::optional<Point> movedOnWire(Point point, ZIGZAGWIREFRAME& wire, const tagRECT& bounds) {
  if (!(wire.table || initialise(wire, bounds)) || !isStyle(wire.style)) return std::nullopt;
  const Sway sway{pointAt(wire.centreX, wire.centreY), {wire.invScaleX, wire.invScaleY}};
  const Point offset = (point - sway.centre) * Point{wire.scaleX, wire.scaleY};
  const double distance = std::sqrt(offset.squaredLength());
  const auto entry = static_cast<size_t>(std::min(wire.table[kLastIndex], distance * kEntriesPerPixel));
  return sway.moved(wire.style, point, bearingOf(wire.style, offset), {distance, -wire.table[entry]});
}

}  // namespace
}  // namespace zeb

using namespace zeb;

IMGMAPPARAMS* IMGZigzagPrep(unsigned imageType, int waves, int amplitude, int damping, int style, int centreX,
                            int centreY, int quality) {
  return prepareDistortion(IMG_EFFECT_ZIGZAG, imageType, IMGZigzagImage, [&](PreparedEffect& effect) {
    effect.traits.refusalFor = refusalOfStyle;
    effect.makeParams<WaveMemory>();
    setWords(effect, Words{style, waves, amplitude, damping, centreX, centreY, quality});
  });
}

int IMGZigzagWireframePoint(int x, int y, double* outX, double* outY, tagRECT* bounds, tagRECT*, _RIMAGE*,
                            void* state) {
  return moveWirePoint<ZIGZAGWIREFRAME>(outX, outY, bounds, state, reset, [&](ZIGZAGWIREFRAME& wire) {
    return movedOnWire(pointAt(x, y), wire, *bounds);
  });
}

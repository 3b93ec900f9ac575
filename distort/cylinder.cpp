// The cylinders of map object: every line of the destination (a row or a column, as the axis says) is one line of the
// source or a blend of a few, and its pixels keep their places along it.
//
// Without alpha, each line's taps are found first. The strip of the source that they name is then fetched in one piece,
// and a line is blended with no edge or tile to look out for.

#include "distort/frame.h"
#include "distort/map_object.h"

namespace zeb {
namespace {

constexpr int kMaxTaps = 3;

// From one whole number to another, inclusive.
struct Range {
  int size() const { return last - first + 1; }

  int first;
  int last;
};

// A line's number and a place along it as x and y.
template <class Pair, class Number>
Pair oriented(Axis axis, Number line, Number along) {
  return axis == Axis::kRows ? Pair{along, line} : Pair{line, along};
}

Range linesOf(const tagRECT& rect, Axis axis) {
  return axis == Axis::kRows ? Range{rect.bottom, rect.top} : Range{rect.left, rect.right};
}

Range placesOf(const tagRECT& rect, Axis axis) {
  return linesOf(rect, axis == Axis::kRows ? Axis::kColumns : Axis::kRows);
}

tagRECT rectOf(Axis axis, Range lines, Range places) {
  const auto [across, up] = oriented<std::pair<Range, Range>>(axis, lines, places);
  return {across.first, up.last, across.last, up.first};
}

template <class Byte>
Byte* pixelAt(const BasicBlock<Byte>& block, Axis axis, int line, int along) {
  return axis == Axis::kRows ? block.at(along, line) : block.at(line, along);
}

// The cylinder's cross section.
struct Arc {
  Arc(Range lines, int percent)
      : half(std::max<int64_t>((std::abs(int64_t{lines.last} - lines.first) + 1) / 2, 1)),
        centre(lines.first + half),
        factor(-percent / 100.0) {}

  // -1 and 1 at the cylinder's sides.
  double heightOf(double line, double subLine = 0) const { return (line - centre + subLine) / half; }
  // The distance from the centre at which a height lies when it is drawn toward `curve`.
  double bent(double height, double curve) const { return ((curve - height) * factor + height) * half; }
  double sourceOffsetOf(double height) const { return bent(height, std::sin(height * kQuarterTurn)); }

  int64_t half;
  int64_t centre;
  double factor;
};

// The source lines, in 64ths, whose mean a line is. None means the fill colour.
struct Taps {
  void add(int32_t line) { lines[count++] = line; }
  const int32_t* begin() const { return lines.data(); }
  const int32_t* end() const { return lines.data() + count; }

  std::array<int32_t, kMaxTaps> lines{};
  int count = 0;
};

struct Cylinder {
  // Before any edge rule.
  Taps blendedTapsOf(int line) const {
    Taps taps;
    for (int i = 0; i < (quality == IMG_CYLINDER_THREE_LINES ? kMaxTaps : 1); ++i) {
      const double height = arc.heightOf(line, i / 3.0);
      if (i == 0 || height <= 1) taps.add(inSixtyFourths(arc.sourceOffsetOf(height) + arc.centre, kCappedFraction));
    }
    return taps;
  }

  Taps nearestTapOf(int line, const tagRECT& region) const {
    if (RIPIsRRectEmpty(region)) return {};
    const Range valid = linesOf(region, axis);
    const double nearest = arc.centre + std::floor(arc.sourceOffsetOf(arc.heightOf(line)) + 0.5);
    return {{wholeWithin(nearest, valid.first, valid.last) * kWholePixel}, 1};
  }

  Axis axis;
  Arc arc;
  int quality;
};

// ---- Whole lines ----------------------------------------------------------------------------------------------------

// What the lines of a block are made of.
struct Plan {
  std::array<Taps, RIP_TILE_SIDE> taps;
  tagRECT strip = RIP_EMPTY_RECT;
};

// The edge policy looks at a line's first pixel only, and may move the start of the whole line.
Taps tapsInRegion(const Taps& wanted, const EdgePolicy& edges, Axis axis, int& start) {
  Taps taps;
  int32_t along = start * kWholePixel;
  for (const int32_t line : wanted) {
    const std::optional<Position> at = edges(oriented<Position>(axis, line, along));
    if (!at && taps.count == 0) break;
    if (!at) continue;
    taps.add(axis == Axis::kRows ? at->y : at->x);
    along = axis == Axis::kRows ? at->x : at->y;
  }
  start = along / kWholePixel;
  return taps;
}

Plan planFor(const DistortedBlock& block, const Cylinder& cylinder) {
  const Axis axis = cylinder.axis;
  const Range lines = linesOf(block.color.rect, axis), places = placesOf(block.color.rect, axis);
  Plan plan;
  for (int line = lines.first; line <= lines.last; ++line) {
    int start = places.first;
    Taps& taps = plan.taps[line - lines.first];
    taps = cylinder.quality == IMG_CYLINDER_NEAREST
               ? cylinder.nearestTapOf(line, block.source.region)
               : tapsInRegion(cylinder.blendedTapsOf(line), block.source.edges, axis, start);
    for (const int32_t tap : taps) {
      const Range blended{tap / kWholePixel, (tap + kFractionMask) / kWholePixel};
      plan.strip = RIPUnionRRect(plan.strip, rectOf(axis, blended, {start, start + places.size() - 1}));
    }
  }
  return plan;
}

// One tap in the strip.
struct Blend {
  const uint8_t* first;
  const uint8_t* second;
  uint8_t fraction;
};

template <int Planes, int Count>
void blendPixels(uint8_t* __restrict out, int outStep, std::array<Blend, kMaxTaps> blends, int inStep, int pixels) {
  for (std::ptrdiff_t i = 0; i < pixels; ++i) {
    for (int plane = 0; plane < Planes; ++plane) {
      uint16_t sum = 0;
      for (int tap = 0; tap < Count; ++tap) {
        const auto& [first, second, fraction] = blends[tap];
        const uint16_t mixed =
            first[i * inStep + plane] * (kWholePixel - fraction) + second[i * inStep + plane] * fraction;
        sum += mixed >> kFractionBits;
      }
      out[i * outStep + plane] = sum / Count;
    }
  }
}

ZEB_HOT_LOOP void blendLine(const Block& out, int line, const ConstBlock& strip, const Taps& taps, Axis axis) {
  const int start = placesOf(strip.rect, axis).first;
  std::array<Blend, kMaxTaps> blends{};
  std::ranges::transform(taps, blends.begin(), [&](int32_t tap) {
    return Blend{pixelAt(strip, axis, tap / kWholePixel, start),
                 pixelAt(strip, axis, (tap + kFractionMask) / kWholePixel, start),
                 static_cast<uint8_t>(tap & kFractionMask)};
  });
  uint8_t* first = pixelAt(out, axis, line, placesOf(out.rect, axis).first);
  const auto blend = [&]<int Count>() {
    if (axis == Axis::kRows) return blendPixels<1, Count>(first, 1, blends, 1, out.rowBytes());
    withPlanes(out.pixelBytes, [&]<int Planes>() {
      blendPixels<Planes, Count>(first, out.stride, blends, strip.stride, out.rect.height());
    });
  };
  if (taps.count == 1) blend.template operator()<1>();
  if (taps.count == 2) blend.template operator()<2>();
  if (taps.count == 3) blend.template operator()<3>();
}

void fillLine(const Block& out, int line, const uint8_t* pixel, Axis axis) {
  const Range places = placesOf(out.rect, axis);
  for (int along = places.first; along <= places.last; ++along) {
    std::memcpy(pixelAt(out, axis, line, along), pixel, out.pixelBytes);
  }
}

// Lines whose start was moved can run out of the image, and then repeat its edge.
OwnedBlock stripOf(const _RIMAGE* image, const tagRECT& rect) {
  OwnedBlock strip(rect, pixelBytesOf(image));
  const tagRECT inside = RIPIntersectRRect(rect, RIPGetImageRect(image));
  readBlock(image, strip.part(inside));
  for (int y = rect.bottom; y <= inside.top; ++y) {
    fillPixels(strip.at(inside.right + 1, y), rect.right - inside.right, strip.at(inside.right, y), strip.pixelBytes);
  }
  for (int y = inside.top + 1; y <= rect.top; ++y) copy(strip.row(y), strip.row(inside.top));
  return strip;
}

// Also serves alpha where it is only copied.
int mapWholeLines(const DistortedBlock& block, const Cylinder& cylinder) {
  const Axis axis = cylinder.axis;
  const Plan plan = planFor(block, cylinder);
  OwnedBlock colors, alphas;
  if (!RIPIsRRectEmpty(plan.strip)) colors = stripOf(block.run.srcImage, plan.strip);
  if (colors && block.alpha) readAlpha(block.run.srcImage, alphas = OwnedBlock(plan.strip, 1));

  const Range lines = linesOf(block.color.rect, axis);
  return forEachStep(lines.first, lines.last, block.progress, [&](int line) {
    constexpr uint8_t kTransparent = 0;
    const Taps& taps = plan.taps[line - lines.first];
    const auto make = [&](const Block& out, const ConstBlock& strip, const uint8_t* fill) {
      taps.count == 0 ? fillLine(out, line, fill, axis) : blendLine(out, line, strip, taps, axis);
    };
    make(block.color, colors, block.source.fill.data());
    if (block.alpha) make(block.alpha, alphas, &kTransparent);
  });
}

// ---- Blending with alpha --------------------------------------------------------------------------------------------

// The alpha is the mean of all taps. The colour is that of the taps that show, and stays as it was if none does.
void blendWithAlpha(PointSource& source, const Cylinder& cylinder, const Taps& taps, int along, uint8_t* color,
                    uint8_t* alpha) {
  std::array<int, 4> colorSums{};
  int alphaSum = 0, showing = 0;
  for (const int32_t line : taps) {
    const std::optional<Position> at = source.edges(oriented<Position>(cylinder.axis, line, along * kWholePixel));
    if (!at) continue;
    std::array<uint8_t, 4> sample;
    IMGSampleBilinearAlpha(source, *at, sample.data(), alpha);
    // A lone bilinear sample is written even when it is transparent.
    if (*alpha == 0 && cylinder.quality == IMG_CYLINDER_THREE_LINES) continue;
    for (int i = 0; i < source.pixelBytes; ++i) colorSums[i] += sample[i];
    alphaSum += *alpha;
    ++showing;
  }
  *alpha = alphaSum / taps.count;
  for (int i = 0; showing > 0 && i < source.pixelBytes; ++i) color[i] = colorSums[i] / showing;
}

int mapPixelsWithAlpha(const DistortedBlock& block, const Cylinder& cylinder) {
  const Axis axis = cylinder.axis;
  const Range lines = linesOf(block.color.rect, axis), places = placesOf(block.color.rect, axis);
  return forEachStep(lines.first, lines.last, block.progress, [&](int line) {
    const Taps taps = cylinder.blendedTapsOf(line);
    for (int along = places.first; along <= places.last; ++along) {
      blendWithAlpha(block.source, cylinder, taps, along, pixelAt(block.color, axis, line, along),
                     pixelAt(block.alpha, axis, line, along));
    }
  });
}

}  // namespace

int mapOntoCylinder(const EFFECT_DATA& run, IMGPROGRESS* progress, int percent, Axis axis, int quality) {
  const unsigned type = RIPGetImageType(run.dstImage);
  if (type == R_IMG_LAB || type == R_IMG_PALETTED) quality = IMG_CYLINDER_NEAREST;
  const bool hasAlpha = bothHaveAlpha(run);
  const Cylinder cylinder{axis, Arc(linesOf(hasAlpha ? run.srcRegion : run.srcBounds, axis), percent), quality};
  return distort(run, progress, cylinder,
                 hasAlpha && quality != IMG_CYLINDER_NEAREST ? mapPixelsWithAlpha : mapWholeLines);
}

Point movedOnCylinder(Point point, MAPOBJECTWIREFRAME& wire, const tagRECT& bounds, Axis axis) {
  const Arc arc(linesOf(bounds, axis), wire.percent);
  wire.factor = arc.factor;
  wire.halfExtent = static_cast<uint32_t>(arc.half);
  wire.centre = static_cast<int32_t>(arc.centre);
  if (wire.percent != 0) wire.inverse = 1;

  // The grid goes forward where the picture looks back, so it takes the arc sine. At percent 0 no curve has any effect.
  double& line = axis == Axis::kRows ? point.y : point.x;
  const double height = arc.heightOf(line);
  if (std::abs(height) <= 1) line = arc.bent(height, std::asin(height) / kQuarterTurn) + arc.centre;
  return point;
}

}  // namespace zeb

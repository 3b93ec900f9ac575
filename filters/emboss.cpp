// Emboss: a base plus the difference between two points on opposite sides of the pixel, each interpolated from four
// samples. Near an edge the points fall back on nearer samples, so a row is cut into stretches whose pixels all reach
// alike, and each stretch is one flat loop over eight rows of samples.

#include <zebimg/effects/filters.h>
#include <zebplatform/support/vector_paths.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/prepared.h"
#include "engine/routines.h"
#include "engine/tile_group.h"

namespace zeb {
namespace {

// The forward point's offset in whole pixels, and whether its fraction leads right and up.
enum Word { kColorMode, kDepth, kOffsetX = 3, kOffsetY, kLeadsRight = 6, kLeadsUp };

// Fractions of a pixel, and the level, are in 128ths.
constexpr int kFractionBits = 7;
constexpr int kOne = 1 << kFractionBits;

struct EmbossTable {
  uint32_t weights[2][2];  // By column and row, the nearer first; the level is multiplied in.
  uint8_t background[4];
};

const EmbossTable& tableIn(const IMGMAPPARAMS& effect) { return *static_cast<const EmbossTable*>(effect.table1); }

// ---- Where the samples lie ------------------------------------------------------------------------------------------

// One of a point's two columns or rows.
struct Step {
  bool operator==(const Step&) const = default;

  int offset;      // From the pixel's own.
  bool isStandIn;  // For one that lies beyond the edge.
};

using Steps = std::array<Step, 2>;

struct Points {
  bool operator==(const Points&) const = default;

  Steps forward, backward;
};

// Colour, with and without alpha, and alpha each have their own rule at the edges.
enum class EdgeRule {
  kFlatOnEdge,  // A point on the edge is not interpolated, even inward.
  kStandIn,     // Only samples beyond the edge are replaced.
  kZero,        // Those count as 0 instead.
};

struct Axis {
  Steps stepsTo(int own, int sign) const {
    const int nearer = sign * offset, farther = nearer + sign * lead;
    const auto isInside = [&](int step) { return first <= own + step && own + step <= last; };
    if (!isInside(nearer)) return {{{0, true}, {0, true}}};
    const bool isOnEdge = own + nearer == first || own + nearer == last;
    const bool isFlat = rule == EdgeRule::kFlatOnEdge ? isOnEdge : !isInside(farther);
    return {{{nearer, false}, {isFlat ? nearer : farther, isFlat}}};
  }

  Points pointsOf(int own) const { return {stepsTo(own, 1), stepsTo(own, -1)}; }

  int offset, lead;
  int first, last;
  EdgeRule rule;
};

struct Stretch {
  int left, width;
  Points columns;
};

std::vector<Stretch> stretchesOf(const tagRECT& area, const Axis& axis) {
  std::vector<Stretch> stretches;
  for (int x = area.left; x <= area.right; ++x) {
    const Points columns = axis.pointsOf(x);
    if (stretches.empty() || stretches.back().columns != columns) stretches.push_back({x, 0, columns});
    ++stretches.back().width;
  }
  return stretches;
}

// ---- Relief ---------------------------------------------------------------------------------------------------------

struct Tap {
  const uint8_t* samples;
  uint32_t weight;
};

using Point = std::array<Tap, 4>;

// Each product is truncated on its own.
int valueOf(const Point& point, int i) {
  uint32_t sum = 0;
  for (const Tap& tap : point) sum += tap.samples[i] * tap.weight >> 2 * kFractionBits;
  return static_cast<int>(sum);
}

ZEB_HOT_LOOP void subtractPoints(int16_t* __restrict out, int count, const Point forward, const Point backward) {
  for (int i = 0; i < count; ++i) out[i] = (valueOf(forward, i) - valueOf(backward, i)) >> kFractionBits;
}

// The differences between the two points for the pixels of `area`, with the edges at `limits`.
class Relief {
 public:
  Relief(const ConstBlock& source, const tagRECT& area, const tagRECT& limits, EdgeRule rule,
         const IMGMAPPARAMS& effect)
      : source_(source), table_(tableIn(effect)), values_(area.width() * source.pixelBytes) {
    const int32_t* words = effect.effectWords;
    rows_ = {words[kOffsetY], words[kLeadsUp] ? 1 : -1, limits.bottom, limits.top, rule};
    stretches_ = stretchesOf(area, {words[kOffsetX], words[kLeadsRight] ? 1 : -1, limits.left, limits.right, rule});
  }

  // Valid until the next call.
  const int16_t* row(int y) {
    const Points rows = rows_.pointsOf(y);
    int16_t* out = values_.data();
    for (const auto& [left, width, columns] : stretches_) {
      const int count = width * source_.pixelBytes;
      subtractPoints(out, count, pointAt(left, y, columns.forward, rows.forward),
                     pointAt(left, y, columns.backward, rows.backward));
      out += count;
    }
    return values_.data();
  }

 private:
  Point pointAt(int x, int y, const Steps& columns, const Steps& rows) const {
    const auto tap = [&](int column, int row) -> Tap {
      const bool isZero = rows_.rule == EdgeRule::kZero && (columns[column].isStandIn || rows[row].isStandIn);
      return {source_.at(x + columns[column].offset, y + rows[row].offset), isZero ? 0 : table_.weights[column][row]};
    };
    return {tap(0, 0), tap(0, 1), tap(1, 0), tap(1, 1)};
  }

  ConstBlock source_;
  const EmbossTable& table_;
  std::vector<int16_t> values_;
  Axis rows_;
  std::vector<Stretch> stretches_;
};

// ---- Workers --------------------------------------------------------------------------------------------------------

// What the relief is added to: the source, or a flat colour.
class Base {
 public:
  Base(const TileGroup& group, const IMGMAPPARAMS& effect) : group_(group) {
    if (effect.effectWords[kColorMode] == IMG_EMBOSS_ON_SOURCE) return;
    flat_.resize(group.dst.rowBytes());
    fillPixels(flat_.data(), group.dst.rect.width(), tableIn(effect).background, group.dst.pixelBytes);
  }

  const uint8_t* row(int y) const { return flat_.empty() ? group_.sourceRow(y).data() : flat_.data(); }

 private:
  TileGroup group_;
  std::vector<uint8_t> flat_;
};

ZEB_HOT_LOOP void addRelief(std::span<uint8_t> out, const uint8_t* base, const int16_t* relief) {
  for (size_t i = 0; i < out.size(); ++i) out[i] = saturate(static_cast<int16_t>(base[i] + relief[i]));
}

int emboss(const TileGroup& group, const EFFECT_DATA&, IMGPROGRESS* progress, IMGMAPPARAMS& effect) {
  const Base base(group, effect);
  Relief relief(group.src, group.dst.rect, group.src.rect, EdgeRule::kFlatOnEdge, effect);
  return forEachRow(group, progress,
                    [&](int y, std::span<uint8_t> out) { addRelief(out, base.row(y), relief.row(y)); });
}

constexpr IMGROWPROC IMGEmbossRows = rowWorker<emboss>;

// On the outline of the visible area, alpha's relief takes the place of the colours'.
template <int Planes>
void embossPixel(uint8_t* out, const uint8_t* base, const int16_t* relief, int outline, bool isLab) {
  constexpr uint8_t kNeutral = 128;
  for (int p = 0; p < Planes; ++p) {
    out[p] = outline == 0 ? saturate(base[p] + relief[p]) : isLab && p > 0 ? kNeutral : saturate(base[p] - outline);
  }
}

// The destination need not have alpha.
int embossWithAlpha(const TileGroup& group, const TileGroup& alpha, const EFFECT_DATA& band, IMGPROGRESS* progress,
                    IMGMAPPARAMS& effect) {
  const tagRECT area = group.dst.rect, limits = RIPIntersectRRect(band.srcRegion, band.srcBounds);
  const bool isLab = effect.imageType == R_IMG_LAB;
  const Base base(group, effect);
  Relief colorRelief(group.src, area, limits, EdgeRule::kStandIn, effect);
  Relief alphaRelief(alpha.src, area, limits, EdgeRule::kZero, effect);

  return withPlanes(effect.planes, [&]<int Planes>() {
    return forEachRow(group, progress, [&](int y, std::span<uint8_t> out) {
      const uint8_t *bases = base.row(y), *opacity = alpha.sourceRow(y).data();
      const int16_t *relief = colorRelief.row(y), *outline = alphaRelief.row(y);
      for (int x = 0; x < area.width(); ++x) {
        if (opacity[x] == 0) continue;
        embossPixel<Planes>(&out[x * Planes], &bases[x * Planes], &relief[x * Planes], outline[x], isLab);
        if (alpha.dst) alpha.dst.row(y)[x] = opacity[x];
      }
    });
  });
}

constexpr IMGROWALPHAPROC IMGEmbossRowsAlpha = rowAlphaWorker<embossWithAlpha>;

void IMGEmbossSourceRect(const tagRECT* wanted, const tagRECT* bounds, tagRECT* block, IMGMAPPARAMS* effect) {
  const int margin = effect->effectWords[kDepth] + 1;
  *block = grownWithin(*wanted, margin, margin, *bounds);
}

// The shares of the nearer and the farther sample along one axis.
std::array<int, 2> sharesOf(double offset) {
  const int fraction = std::abs(static_cast<int>((offset - std::trunc(offset)) * kOne));
  return {kOne - fraction, fraction};
}

}  // namespace
}  // namespace zeb

using namespace zeb;

IMGMAPPARAMS* IMGEmbossPrep(unsigned imageType, int depth, int level, int direction, int colorMode, CLR_COLORSPEC color,
                            const ColorSystem::ColorContext& context) {
  depth = std::clamp(depth, 1, 20);
  colorMode = std::clamp<int>(colorMode, IMG_EMBOSS_ON_SOURCE, IMG_EMBOSS_ON_COLOR);
  if (colorMode != IMG_EMBOSS_ON_COLOR) CLR_COLORSPEC::MakeGRAY(color, colorMode == IMG_EMBOSS_ON_GRAY ? 128 : 0);
  const int gain = std::clamp(level, 1, 500) * kOne / 100;
  const double angle = std::clamp(direction, 0, 360) * std::numbers::pi / 180;
  const double dx = std::cos(angle) * depth / 2, dy = std::sin(angle) * depth / 2;

  return prepare(IMG_EFFECT_EMBOSS, imageType, [&](PreparedEffect& effect) {
    effect.effectWords[kColorMode] = colorMode;
    effect.effectWords[kDepth] = depth;
    effect.effectWords[kOffsetX] = static_cast<int>(dx);
    effect.effectWords[kOffsetY] = static_cast<int>(dy);
    effect.effectWords[kLeadsRight] = dx >= 0;
    effect.effectWords[kLeadsUp] = dy >= 0;

    EmbossTable& table = makeTable<EmbossTable>(effect.table1, 1).front();
    for (const int column : {0, 1}) {
      for (const int row : {0, 1}) table.weights[column][row] = sharesOf(dx)[column] * sharesOf(dy)[row] * gain;
    }
    IMGColorSpecToPixel(context, color, table.background, imageType);

    effect.rowProc = IMGEmbossRows;
    effect.rowAlphaProc = IMGEmbossRowsAlpha;
    effect.srcRectProc = IMGEmbossSourceRect;
    // It shows the outline of the source's alpha even where the destination has none.
    effect.traits.alphaFromSource = true;
    effect.refuseUnless(hasByteSamples(imageType));
  });
}

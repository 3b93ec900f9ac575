// Pixelate with circular cells. A cell's colour is the mean of three samples on its diagonal; `PolarGrid` says which
// cells each pixel shows, and here their colours are mixed and laid over the source.

#include <zebplatform/support/pixels.h>

#include <algorithm>
#include <array>
#include <vector>

#include "engine/destination_walk.h"
#include "engine/tile_group.h"
#include "engine/tile_reader.h"
#include "filters/pixelate.h"
#include "filters/polar_grid.h"

namespace zeb {
namespace {

constexpr int kMaxPlanes = 4;

// What a cell is painted with. Without samples it is transparent and has colour 0. Aligned to fill one register.
struct alignas(8) Paint {
  std::array<uint8_t, kMaxPlanes> colour{};
  uint8_t alpha = 0;
};

struct IMGPIXELATECELL {
  PolarCell key{-1};
  Paint paint;
};

PolarGrid gridFor(const PixelateSettings& settings, const tagRECT& bounds) {
  const int sectorDegrees = static_cast<int>(settings.width / 1.25);
  return {std::min(settings.height, bounds.height()), std::clamp(sectorDegrees, 1, bounds.width())};
}

// The cells of one run, with the paints of those that were asked for lately.
class Cells {
 public:
  Cells(const EFFECT_DATA& run, const IMGMAPPARAMS& effect)
      : settings(effect),
        grid(gridFor(settings, run.srcBounds)),
        colors(effect),
        withAlpha_(bothHaveAlpha(run)),
        bounds_(run.srcBounds),
        source_(run.srcImage),
        sourceAlpha_(run.srcImage) {}

  Paint paintOf(const PolarCell& cell) {
    IMGPIXELATECELL& slot = cache_[static_cast<uint64_t>(cell.radius * 367 + cell.sector) % kCacheSize];
    if (slot.key != cell) slot = {cell, IMGPixelateCellColour(cell)};
    return slot.paint;
  }

  const PixelateSettings settings;
  const PolarGrid grid;
  PixelColors colors;

 private:
  static constexpr size_t kCacheSize = 2039;  // A prime, so that rings of any width spread over it.
  static constexpr int kSamples = 3;

  Paint IMGPixelateCellColour(const PolarCell& cell) {
    std::array<int, kMaxPlanes> sums{};
    int total = 0;
    for (int quarters = 1; quarters <= kSamples; ++quarters) {
      const PolarPoint point = grid.pointIn(cell, quarters);
      const auto x = static_cast<int>(std::clamp<int64_t>(point.x + settings.centreX, bounds_.left, bounds_.right));
      const auto y = static_cast<int>(std::clamp<int64_t>(point.y + settings.centreY, bounds_.bottom, bounds_.top));
      const int weight = withAlpha_ ? sourceAlpha_.at(x, y) : 255;
      const uint8_t* color = colors.colorOf(source_.at(x, y));
      for (int p = 0; p < colors.planes(); ++p) sums[p] += color[p] * weight;
      total += weight;
    }
    Paint paint{.alpha = static_cast<uint8_t>(total / kSamples)};
    for (int p = 0; p < kMaxPlanes && total > 0; ++p) paint.colour[p] = static_cast<uint8_t>(sums[p] / total);
    return paint;
  }

  bool withAlpha_;
  tagRECT bounds_;
  TileReader source_;
  AlphaReader sourceAlpha_;
  std::vector<IMGPIXELATECELL> cache_{kCacheSize};
};

// The paints that meet in a span, mixed. A transparent one thins the alpha, but leaves the colour to the others.
Paint mixedPaint(const PolarSpan& span, Cells& cells) {
  const Paint own = cells.paintOf(span.cell);
  if (span.rightWeight == 0 && span.aboveWeight == 0) return own;
  const Paint right = span.rightWeight > 0 ? cells.paintOf(span.right) : Paint{};
  const Paint above = span.aboveWeight > 0 ? cells.paintOf(span.above) : Paint{};

  const auto weightOf = [](int weight, bool isVisible, bool isOtherVisible) {
    return !isVisible ? 0 : isOtherVisible ? weight : kFullWeight;
  };
  const int rightWeight = weightOf(span.rightWeight, right.alpha, own.alpha);
  const int aboveWeight = weightOf(span.aboveWeight, above.alpha, own.alpha || right.alpha);
  Paint mix{.alpha = blended(blended(own.alpha, right.alpha, span.rightWeight), above.alpha, span.aboveWeight)};
  for (int p = 0; p < kMaxPlanes; ++p) {
    mix.colour[p] = blended(blended(own.colour[p], right.colour[p], rightWeight), above.colour[p], aboveWeight);
  }
  return mix;
}

// One row of a group. The alpha pointers are null for a run without alpha.
struct Row {
  uint8_t* out;
  const uint8_t* source;
  uint8_t* outAlpha;
  const uint8_t* sourceAlpha;
};

// Lays a span's paint over the source from pixel `first` on.
template <int Planes>
void paintSpan(const Row row, int first, const PolarSpan& span, const Paint paint, int opacity) {
  const int end = first + span.length;
  if (opacity == kFullWeight && span.rightWeight == 0 && span.aboveWeight == 0) {
    for (int x = first; x < end; ++x) std::memcpy(row.out + x * Planes, paint.colour.data(), Planes);
    if (row.outAlpha) std::fill(row.outAlpha + first, row.outAlpha + end, paint.alpha);
    return;
  }
  for (int x = first; x < end; ++x) {
    int weight = opacity;
    if (row.outAlpha) {
      // The more transparent the source, the less of it shows.
      weight = paint.alpha == 0 ? 0 : kFullWeight - row.sourceAlpha[x] * (kFullWeight - opacity) / 255;
      row.outAlpha[x] = blended(row.sourceAlpha[x], paint.alpha, opacity);
    }
    for (int p = 0; p < Planes; ++p) {
      row.out[x * Planes + p] = blended(row.source[x * Planes + p], paint.colour[p], weight);
    }
  }
}

// The first column of the destination's colour tile group that holds column x, both in source coordinates. Rows are
// traced from there, so that it does not show where the tiles of the alpha image divide the group.
int groupLeftOf(int x, const EFFECT_DATA& run) {
  const int dstX = x - run.srcRect.left + run.dstRect.left;
  return std::max(run.srcRect.left, x - dstX % RIPGetRIMAGETileWidth(run.dstImage));
}

// `dstAlpha` is null for a run without alpha.
int IMGPixelateCircularTile(const Block& dst, const Block& dstAlpha, const EFFECT_DATA& run, Cells& cells,
                            IMGPROGRESS* progress) {
  const tagRECT& area = dst.rect;
  const OwnedBlock srcPixels = copyOf(run.srcImage, area);
  const ConstBlock src = cells.colors.colorsOf(srcPixels);
  const OwnedBlock srcAlpha = dstAlpha ? OwnedBlock(area, 1) : OwnedBlock();
  if (srcAlpha) readAlpha(run.srcImage, srcAlpha);

  const PixelateSettings& settings = cells.settings;
  const int traceLeft = groupLeftOf(area.left, run);
  std::vector<PolarSpan> spans;
  std::vector<uint8_t> colors(src.rowBytes());
  return forEachRow(dst, progress, [&](int y, std::span<uint8_t> out) {
    const PolarPoint start{int64_t{traceLeft} - settings.centreX, int64_t{y} - settings.centreY};
    cells.grid.traceRow(start, area.left - traceLeft, area.width(), spans);
    const Row row{colors.data(), src.at(area.left, y), dstAlpha ? dstAlpha.at(area.left, y) : nullptr,
                  srcAlpha ? srcAlpha.at(area.left, y) : nullptr};
    withPlanes(src.pixelBytes, [&]<int Planes>() {
      for (int x = 0; const PolarSpan& span : spans) {
        paintSpan<Planes>(row, x, span, mixedPaint(span, cells), settings.opacity);
        x += span.length;
      }
    });
    cells.colors.store(out.data(), colors);
  });
}

}  // namespace

int IMGPixelateCircularImage(EFFECT_DATA* run, IMGMAPPARAMS* effect, IMGPROGRESS* progress) {
  Cells cells(*run, *effect);
  return walkDestination(*run, bothHaveAlpha(*run), progress, [&](const Block& color, const Block& alpha) {
    return IMGPixelateCircularTile(color, alpha, *run, cells, progress);
  });
}

}  // namespace zeb

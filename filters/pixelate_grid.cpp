// Pixelate with square and rectangular cells. The grid starts at the bottom-left corner of the source bounds, and a
// group's source block is made of whole cells, so groups that share a cell agree on its average.
//
// The work goes strip by strip, a strip being one row of cells. Its rows are added up column by column, which
// vectorises; the columns are then gathered into cells, and the averages spread out again into one row of pixels.

#include <zebimg/effects/filters.h>
#include <zebplatform/support/pixels.h>
#include <zebplatform/support/vector_paths.h>

#include <algorithm>
#include <vector>

#include "engine/tile_group.h"
#include "filters/pixelate.h"

namespace zeb {
namespace {

using Sums = std::vector<uint32_t>;

struct Grid {
  Grid(const PixelateSettings& settings, const tagRECT& bounds)
      : cellWidth(std::max(1, std::min(settings.width, bounds.width()))),
        cellHeight(settings.mode == IMG_PIXELATE_SQUARE ? cellWidth
                                                        : std::max(1, std::min(settings.height, bounds.height()))),
        opacity(settings.opacity) {}

  int cellWidth;
  int cellHeight;
  int opacity;
};

ZEB_HOT_LOOP void addRows(uint32_t* __restrict columns, const ConstBlock strip) {
  for (int y = strip.rect.bottom; y <= strip.rect.top; ++y) {
    const std::span<const uint8_t> row = strip.row(y);
    for (size_t i = 0; i < row.size(); ++i) columns[i] += row[i];
  }
}

// Calls `work(cell, first, last)` with the number and the columns of each cell of a strip.
template <class Work>
void forEachCell(const tagRECT& strip, int cellWidth, Work&& work) {
  for (int cell = 0, x = strip.left; x <= strip.right; ++cell, x += cellWidth) {
    work(cell, x, std::min(x + cellWidth - 1, strip.right));
  }
}

// For each cell, the sum of each plane.
Sums cellSums(const ConstBlock& strip, int cellWidth) {
  Sums sums(strip.rowBytes());
  addRows(sums.data(), strip);
  withPlanes(strip.pixelBytes, [&]<int Planes>() {
    // A cell's sums land on columns that have been read already.
    const uint32_t* column = sums.data();
    forEachCell(strip.rect, cellWidth, [&](int cell, int first, int last) {
      std::array<uint32_t, Planes> sum{};
      for (int x = first; x <= last; ++x) {
        for (uint32_t& plane : sum) plane += *column++;
      }
      std::ranges::copy(sum, &sums[cell * Planes]);
    });
  });
  return sums;
}

// A row of the strip's width in which each pixel is its cell's sum over `countOf(cell, width)`, which is above 0.
template <class Count>
OwnedBlock averagesOf(const ConstBlock& strip, int cellWidth, Count&& countOf) {
  const Sums sums = cellSums(strip, cellWidth);
  OwnedBlock averages({strip.rect.left, 0, strip.rect.right, 0}, strip.pixelBytes);
  withPlanes(strip.pixelBytes, [&]<int Planes>() {
    uint8_t* out = averages.data;
    forEachCell(strip.rect, cellWidth, [&](int cell, int first, int last) {
      const uint32_t count = countOf(cell, last - first + 1);
      std::array<uint8_t, Planes> average;
      for (int p = 0; p < Planes; ++p) average[p] = static_cast<uint8_t>(sums[cell * Planes + p] / count);
      for (int x = first; x <= last; ++x, out += Planes) std::memcpy(out, average.data(), Planes);
    });
  });
  return averages;
}

// `store(pixels, colors)` writes a row of results. The strip's source holds colours.
template <class Store>
void pixelateStrip(const TileGroup& strip, const Grid& grid, Store&& store) {
  const tagRECT& area = strip.dst.rect;
  const OwnedBlock averages =
      averagesOf(strip.src, grid.cellWidth, [&](int, int width) { return width * strip.src.rect.height(); });
  const std::span<const uint8_t> average = averages.part({area.left, 0, area.right, 0}).row(0);
  if (grid.opacity == kFullWeight) {
    store(strip.dst.data, average);
    for (int y = area.bottom + 1; y <= area.top; ++y) copy(strip.dst.row(y), strip.dst.row(area.bottom));
    return;
  }
  std::vector<uint8_t> row(average.size());
  for (int y = area.bottom; y <= area.top; ++y) {
    copy(row, average);
    blendRow(row, strip.src.at(area.left, y), grid.opacity);
    store(strip.dst.row(y).data(), row);
  }
}

// A strip's colours without those of its transparent pixels, and a 1 for each pixel that is left.
struct VisiblePixels {
  VisiblePixels(const ConstBlock& source, const ConstBlock& alpha)
      : colors(source.rect, source.pixelBytes), ones(source.rect, 1) {
    for (int y = source.rect.bottom; y <= source.rect.top; ++y) {
      for (int x = source.rect.left; x <= source.rect.right; ++x) {
        if (*alpha.at(x, y) == 0) continue;
        std::copy_n(source.at(x, y), source.pixelBytes, colors.at(x, y));
        *ones.at(x, y) = 1;
      }
    }
  }

  OwnedBlock colors;
  OwnedBlock ones;
};

// Transparent pixels have no say in the average, which shows through each pixel as far as that is transparent.
// A cell without visible pixels keeps the destination's colour.
void pixelateVisibleStrip(const TileGroup& strip, const ConstBlock& alpha, const Grid& grid, PixelColors& colors) {
  const tagRECT& area = strip.dst.rect;
  const int planes = colors.planes();
  const VisiblePixels visible(strip.src, alpha);
  const Sums counts = cellSums(visible.ones, grid.cellWidth);
  const OwnedBlock averages =
      averagesOf(visible.colors, grid.cellWidth, [&](int cell, int) { return std::max(counts[cell], 1u); });

  std::vector<uint8_t> row(strip.src.rowBytes());
  forEachCell(strip.src.rect, grid.cellWidth, [&](int cell, int first, int last) {
    if (counts[cell] == 0) return;
    const uint8_t* average = averages.at(first, 0);
    const int left = std::max(first, area.left), right = std::min(last, area.right);
    for (int y = area.bottom; y <= area.top; ++y) {
      uint8_t* out = row.data();
      for (int x = left; x <= right; ++x) {
        const uint8_t* source = strip.src.at(x, y);
        const int cover = *alpha.at(x, y);
        for (int p = 0; p < planes; ++p) {
          *out++ = blended((cover * source[p] + (255 - cover) * average[p]) / 255, average[p], grid.opacity);
        }
      }
      colors.store(strip.dst.at(left, y), {row.data(), out});
    }
  });
}

}  // namespace

void IMGPixelateSourceRect(const tagRECT* wanted, const tagRECT* bounds, tagRECT* block, IMGMAPPARAMS* effect) {
  const Grid grid(PixelateSettings(*effect), *bounds);
  const auto cellLeft = [&](int x) { return x - (x - bounds->left) % grid.cellWidth; };
  const auto cellBottom = [&](int y) { return y - (y - bounds->bottom) % grid.cellHeight; };
  const tagRECT cells{cellLeft(wanted->left), cellBottom(wanted->top) + grid.cellHeight - 1,
                      cellLeft(wanted->right) + grid.cellWidth - 1, cellBottom(wanted->bottom)};
  *block = RIPIntersectRRect(cells, *bounds);
}

int pixelateWithAlpha(const TileGroup& group, const TileGroup& alpha, const EFFECT_DATA& band, IMGPROGRESS* progress,
                      IMGMAPPARAMS& effect) {
  const Grid grid(PixelateSettings(effect), band.srcBounds);
  PixelColors colors(effect);

  const tagRECT& block = group.src.rect;
  IMGPROGRESSSTEP stepper = IMGProgressStepInit(progress, std::max(1, group.dst.rect.height() / grid.cellHeight));
  for (int y = block.bottom; y <= block.top; y += grid.cellHeight) {
    const tagRECT cells{block.left, std::min(y + grid.cellHeight - 1, block.top), block.right, y};
    const tagRECT area = RIPIntersectRRect(cells, group.dst.rect);
    const TileGroup strip(group.dst.part(area), colors.colorsOf(group.src.part(cells)));
    if (alpha.src && alpha.dst) {
      pixelateVisibleStrip(strip, alpha.src, grid, colors);
      pixelateStrip({alpha.dst.part(area), alpha.src.part(cells)}, grid,
                    [](uint8_t* pixels, std::span<const uint8_t> row) { std::ranges::copy(row, pixels); });
    } else {
      pixelateStrip(strip, grid, [&](uint8_t* pixels, std::span<const uint8_t> row) { colors.store(pixels, row); });
    }
    if (!IMGProgressStep(stepper)) return IMG_CANCELLED;
  }
  return IMG_OK;
}

int pixelate(const TileGroup& group, const EFFECT_DATA& band, IMGPROGRESS* progress, IMGMAPPARAMS& effect) {
  return pixelateWithAlpha(group, group.alpha(nullptr, 0, nullptr, 0), band, progress, effect);
}

}  // namespace zeb

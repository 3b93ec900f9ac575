/*
 * Turns a scan into the small grey page that content and skew are searched on, and runs window
 * filters over such pages. A scan is first copied to grey at full size, and only then shrunk if
 * either resolution is above the page's. Filters write tile by tile into a new block, so no window
 * reads a sample that is already filtered.
 */
#include "scan/page.h"

#include <zebplatform/support/pixels.h>
#include <zebplatform/support/tile_walk.h>
#include <zebplatform/support/vector_paths.h>

#include "scan/resample.h"
#include "scan/window.h"

namespace zeb {
namespace {

// Rounds down, so less than one dpi gives 0, which pageOf must turn away before it divides by it.
int wholeDpi(int resolution) { return resolution / RIP_RESOLUTION_PER_DPI; }

// Not the luminance: here blue counts most.
ZEB_HOT_LOOP void rgbToGray(std::span<uint8_t> gray, const uint8_t* __restrict rgb) {
  for (size_t x = 0; x < gray.size(); ++x) {
    // The weights add up to 5, so the sum is at most 1275 and fits 16 bits. Pure blue gives 153,
    // pure red 51.
    const uint16_t sum = 3 * rgb[3 * x + kBlue] + rgb[3 * x + kGreen] + rgb[3 * x + kRed];
    gray[x] = static_cast<uint8_t>(sum / 5);
  }
}

ImageHandle grayCopyOf(const _RIMAGE* scan) {
  const tagRECT whole = RIPGetImageRect(scan);
  ImageHandle gray =
      makeImage(R_IMG_GRAY, whole.width(), whole.height(), RIP_TILED, RIPGetHRes(scan), RIPGetVRes(scan));
  if (RIPGetImageType(scan) != R_IMG_RGB) {
    require(RIPConvertImageToImage(nullptr, gray.get(), 0, 0, scan, 0, 0, whole.width(), whole.height()));
    return gray;
  }
  // One tile's worth of RGB, moved to each tile's coordinates in turn instead of being allocated
  // anew.
  const OwnedBlock buffer(RIPIntersectRRect(whole, tagRECT::at(0, 0, RIP_TILE_SIDE, RIP_TILE_SIDE)), 3);
  for (const Block tile : TileWalk(gray.get(), whole, RIP_WALK_WRITE)) {
    const Block rgb = buffer.moved(tile.rect.left, tile.rect.bottom).part(tile.rect);
    readBlock(scan, rgb);
    for (int y = tile.rect.bottom; y <= tile.rect.top; ++y) rgbToGray(tile.row(y), rgb.row(y).data());
  }
  return gray;
}

}  // namespace

bool hasGrayLevels(const _RIMAGE* scan) { return RIPGetImageType(scan) != R_IMG_PALETTED || RIPGetPalette(scan); }

bool isFinerThanPage(const _RIMAGE* scan) {
  return wholeDpi(RIPGetHRes(scan)) > kPageDpi || wholeDpi(RIPGetVRes(scan)) > kPageDpi;
}

ImageHandle pageOf(const _RIMAGE* scan) {
  const int hRes = RIPGetHRes(scan), vRes = RIPGetVRes(scan);
  if (wholeDpi(hRes) < 1 || wholeDpi(vRes) < 1) return nullptr;
  if (!isFinerThanPage(scan)) return grayCopyOf(scan);

  const auto reduced = [](int amount, int resolution) {
    // 1700 pixels at 200 dpi are divided by 4, giving 425. An axis below 50 dpi is enlarged if the
    // other one is finer.
    return static_cast<int>(amount / (wholeDpi(resolution) / double{kPageDpi}));
  };
  const int width = reduced(RIPGetWidth(scan), hRes), height = reduced(RIPGetHeight(scan), vRes);
  if (!isImageSize(width, height)) return nullptr;

  ImageHandle page = makeImage(R_IMG_GRAY, width, height, RIP_TILED, reduced(hRes, hRes), reduced(vRes, vRes));
  stretchOnto(page.get(), grayCopyOf(scan).get(), RIPGetImageRect(scan), RIP_STRETCH_SMOOTH);
  return page;
}

OwnedBlock filteredByTile(const ConstBlock& page, int radius, RowFilter filter) {
  OwnedBlock result(page.rect, 1);
  // Tiles are counted from 0, so the page's rectangle must start at (0, 0).
  for (int bottom = 0; bottom <= page.rect.top; bottom += RIP_TILE_SIDE) {
    for (int left = 0; left <= page.rect.right; left += RIP_TILE_SIDE) {
      const tagRECT tile = RIPIntersectRRect(tagRECT::at(left, bottom, RIP_TILE_SIDE, RIP_TILE_SIDE), page.rect);
      const PaddedRows rows(page.part(tile), tile, radius);
      for (int y = tile.bottom; y <= tile.top; ++y) filter(result.part(tile), y, rows);
    }
  }
  return result;
}

OwnedBlock despeckled(const _RIMAGE* page) { return filteredByTile(copyOf(page, RIPGetImageRect(page)), 1, medianRow); }

}  // namespace zeb

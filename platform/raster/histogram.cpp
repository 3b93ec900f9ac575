/*
 * Counts how often each 8-bit level occurs in an image area, in blocks of 256 counters. Rows come
 * singly from a RowReader, are tallied by channel and then converted to gray for block 0, except
 * Lab rows, whose first plane fills that block itself. Totals stay 64-bit until they are clamped
 * into the caller's array.
 */
#include <zebplatform/support/pixels.h>

#include <algorithm>

#include "platform/raster/row_reader.h"
#include "platform/raster/transfer.h"

namespace zeb {
namespace {

using Counts = std::vector<std::array<int64_t, 256>>;

template <class Sample, int Planes>
void countChannels(Counts& counts, const Sample* row, int width, int format) {
  for (int plane = 0; plane < Planes; ++plane) {
    // Three-plane rows other than Lab fill the blocks backwards: plane 0 counts in block 3 and
    // plane 2 in block 1. With another number of planes, plane 0 counts in block 1.
    const int block = format == CLR_LAB ? plane : Planes == 3 ? 3 - plane : 1 + plane;
    for (int x = 0; x < width; ++x) ++counts[block][toByte(row[x * Planes + plane])];
  }
}

Counts countPixels(const _RIMAGE& image, const tagRECT& area) {
  Counts counts(RIP_HISTOGRAM_SIZE / 256);
  const int width = area.width();
  const ColorSystem::ColorConverter converter(ColorSystem::ColorContext::GetActiveColorContext());
  RowReader reader(image, width);
  std::vector<uint8_t> luminances(width);

  withPixelType(image.type == R_IMG_PALETTED ? R_IMG_RGB : image.type, [&]<class Sample, int Planes>() {
    for (int y = area.bottom; y <= area.top; ++y) {
      const uint8_t* row = reader.read(rowOf(area, y));
      countChannels<Sample, Planes>(counts, reinterpret_cast<const Sample*>(row), width, reader.format());
      if (image.type == R_IMG_LAB) continue;
      require(converter.ConvertPixels(row, reader.format(), 0, luminances.data(), CLR_GRAY, 0, width, 1));
      for (const uint8_t luminance : luminances) ++counts[0][luminance];
    }
  });
  return counts;
}

}  // namespace
}  // namespace zeb

using namespace zeb;

int RIPHistogram(const _RIMAGE* image, const tagRECT* rect, int32_t* counts) {
  if (!image || !counts || lacksPalette(*image)) return 0;
  return guard(0, [&] {
    // Counting ends before the first counter is written, so a failure there leaves the caller's
    // array as it was.
    for (const auto& block : countPixels(*image, rect ? RIPIntersectRRect(*rect, image->rect) : image->rect)) {
      for (const int64_t count : block) *counts++ = static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX));
    }
    return 1;
  });
}

/*
 * Fetches a row's stored pixels into one buffer and expands paletted and one-bit ones into a
 * second. The constructor sizes both, so a row must not be wider than the width given there.
 */
#include "platform/raster/row_reader.h"

#include <zebplatform/support/pixels.h>

#include "platform/raster/bits.h"

namespace zeb {
namespace {

unsigned expandedType(unsigned type) {
  if (type == R_IMG_PALETTED) return R_IMG_RGB;
  return type == R_IMG_BW ? R_IMG_GRAY : type;
}

}  // namespace

RowReader::RowReader(const _RIMAGE& image, int width)
    : image_(image),
      format_(RIPGetColorTypeForImageType(expandedType(image.type))),
      raw_(rowBytes(width, image.bitsPerPixel)),
      expanded_(size_t(width) * 3) {}

const uint8_t* RowReader::read(const tagRECT& row) {
  // A stride of 0 will do, since the rectangle is a single row.
  readPixels(image_, row, raw_.data(), 0);
  if (image_.type == R_IMG_BW) {
    for (int x = 0; x < row.width(); ++x) expanded_[x] = bitAt(raw_.data(), x) ? 255 : 0;
  } else if (image_.type == R_IMG_PALETTED) {
    for (int x = 0; x < row.width(); ++x) {
      uint8_t* pixel = &expanded_[size_t(x) * 3];
      // An index beyond the palette's entries comes out black.
      RIPGetPaletteEntry(image_.palette, raw_[x], &pixel[kRed], &pixel[kGreen], &pixel[kBlue]);
    }
  } else {
    return raw_.data();
  }
  return expanded_.data();
}

}  // namespace zeb

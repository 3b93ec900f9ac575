#pragma once

#include <vector>

#include "platform/raster/image.h"

namespace zeb {

/// Reads rows of any image in a format that the colour converter knows: paletted pixels as RGB, bits as grey.
class RowReader {
 public:
  /// A paletted image must have a palette.
  RowReader(const _RIMAGE& image, int width);

  int format() const { return format_; }

  /// One row of the reader's width. It stays valid until the next call.
  const uint8_t* read(const tagRECT& row);

 private:
  const _RIMAGE& image_;
  const int format_;
  std::vector<uint8_t> raw_, expanded_;
};

inline bool lacksPalette(const _RIMAGE& image) { return image.type == R_IMG_PALETTED && !image.palette; }

}  // namespace zeb

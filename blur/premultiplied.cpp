/*
 * Multiplies colour by alpha row by row into a new block, with the plane count fixed at compile
 * time.
 */
#include "blur/premultiplied.h"

#include <zebplatform/support/pixels.h>
#include <zebplatform/support/vector_paths.h>

namespace zeb {
namespace {

template <int Planes>
ZEB_HOT_LOOP void premultiplyRow(uint8_t* __restrict out, const uint8_t* color, std::span<const uint8_t> alpha) {
  for (size_t x = 0; x < alpha.size(); ++x) {
    // Alpha 255 keeps a sample and 0 clears it; 200 at alpha 128 gives 25600 / 255 = 100.
    for (size_t i = x * Planes; i < (x + 1) * Planes; ++i) out[i] = static_cast<uint8_t>(color[i] * alpha[x] / 255);
  }
}

}  // namespace

OwnedBlock premultiplied(const ConstBlock& color, const ConstBlock& alpha) {
  OwnedBlock product(color.rect, color.pixelBytes);
  withPlanes(color.pixelBytes, [&]<int Planes>() {
    for (int y = color.rect.bottom; y <= color.rect.top; ++y) {
      // The alpha row's length sets the pixel count, so both blocks must have equal widths.
      premultiplyRow<Planes>(product.row(y).data(), color.row(y).data(), alpha.row(y));
    }
  });
  return product;
}

}  // namespace zeb

#include "blur/premultiplied.h"

#include <zebplatform/support/hot_loop.h>
#include <zebplatform/support/pixels.h>

namespace zeb {
namespace {

template <int Planes>
ZEB_HOT_LOOP void premultiplyRow(uint8_t* __restrict out, const uint8_t* color, std::span<const uint8_t> alpha) {
  for (size_t x = 0; x < alpha.size(); ++x) {
    for (size_t i = x * Planes; i < (x + 1) * Planes; ++i) out[i] = static_cast<uint8_t>(color[i] * alpha[x] / 255);
  }
}

OwnedBlock premultiplied(const ConstBlock& color, const ConstBlock& alpha) {
  OwnedBlock product(color.rect, color.pixelBytes);
  withPlanes(color.pixelBytes, [&]<int Planes>() {
    for (int y = color.rect.bottom; y <= color.rect.top; ++y) {
      premultiplyRow<Planes>(product.row(y).data(), color.row(y).data(), alpha.row(y));
    }
  });
  return product;
}

}  // namespace

int blurPremultiplied(IMGROWPROC blur, const TileGroup& color, const TileGroup& alpha, EFFECT_DATA* band,
                      IMGPROGRESS* progress, IMGMAPPARAMS* effect) {
  const OwnedBlock source = premultiplied(color.src, alpha.src);
  const int result = blur(color.dst.data, color.dst.stride, source.data, source.stride, band, progress, effect);
  if (result != IMG_OK) return result;

  IMGMAPPARAMS forMasks(*effect);
  forMasks.imageType = R_IMG_MASK;
  forMasks.planes = 1;
  return blur(alpha.dst.data, alpha.dst.stride, alpha.src.data, alpha.src.stride, band, nullptr, &forMasks);
}

}  // namespace zeb

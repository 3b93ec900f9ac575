// Owning handles for what the raster layer makes.
#pragma once

#include <zebplatform/raster.h>
#include <zebplatform/support/guard.h>
#include <zebplatform/support/internal.h>

#include <memory>

namespace zeb {

template <auto Destroy>
struct DestroyWith {
  void operator()(auto* object) const { Destroy(object); }
};

template <class T, auto Destroy>
using Handle = std::unique_ptr<T, DestroyWith<Destroy>>;

using ImageHandle = Handle<_RIMAGE, RIPDestroyImage>;
using PaletteHandle = Handle<__RPALETTE, RIPDestroyPalette>;
using RenderStateHandle = Handle<_RS, RIPDestroyRS>;

/// A new image of zero bytes; throws when it cannot be made.
inline ImageHandle makeImage(unsigned type, int width, int height, int layout = RIP_TILED, int hRes = 0, int vRes = 0) {
  return ImageHandle(require(RIPCreateImageEx2(type, width, height, hRes, vRes, layout, nullptr, nullptr, nullptr)));
}

/// Hands `mask` over to `image` as its alpha image, with its bottom-left pixel at (x, y).
inline void attachAlpha(_RIMAGE* image, ImageHandle mask, int x = 0, int y = 0) {
  const tagRECT rect = RIPOffsetRRect(RIPGetImageRect(mask.get()), x, y);
  require(RIPSetAlpha(nullptr, nullptr, image, mask.get(), &rect));
  static_cast<void>(mask.release());
}

/// Hands `palette` over to `image`.
inline void attachPalette(_RIMAGE* image, PaletteHandle palette) {
  RIPSetPalette(image, palette.release());
  RIPSetPaletteOwnership(image, 1);
}

}  // namespace zeb

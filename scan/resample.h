#pragma once

#include <zebplatform/support/handles.h>

namespace zeb {

/// Whether an image can have these sides.
constexpr bool isImageSize(int64_t width, int64_t height) {
  return width >= 1 && width <= RIP_MAX_SIDE && height >= 1 && height <= RIP_MAX_SIDE;
}

/// Scales the block `from` of `source` onto the whole of `target`. Throws on failure.
inline void stretchOnto(_RIMAGE* target, const _RIMAGE* source, const tagRECT& from, RIP_STRETCH_MODE mode) {
  const RenderStateHandle state(require(RIPCreateRS(nullptr)));
  RIPSetStretchMode(state.get(), mode);
  require(RIPStretchBlitInContext(state.get(), target, 0, 0, RIPGetWidth(target), RIPGetHeight(target), nullptr, source,
                                  from.left, from.bottom, from.width(), from.height(), nullptr, RIP_ROP_COPY));
}

}  // namespace zeb

// What the operations between two images share.
#pragma once

#include "platform/raster/image.h"

struct _RS {
  ColorSystem::ColorContext context;
  int stretchMode = RIP_STRETCH_NEAREST;
  int renderType = RIP_RENDER_NEAREST;
};

namespace zeb {

/// A block as the public calls name it. It may lie anywhere.
struct Area {
  int x;
  int y;
  int width;
  int height;

  /// The part that lies inside `limit`.
  tagRECT within(const tagRECT& limit) const {
    if (width < 1 || height < 1) return RIP_EMPTY_RECT;
    return RIPIntersectRRect(RIPOffsetRRect(tagRECT::at(0, 0, width, height), x, y), limit);
  }
};

/// Two blocks of one size, each inside its image; both are empty when there is nothing to transfer.
struct Transfer {
  /// What is left of `to` and its twin at (srcX, srcY) when both are cut to their images.
  Transfer(const _RIMAGE& dst, const Area& to, const _RIMAGE& src, int srcX, int srcY) {
    const int64_t dx = int64_t{to.x} - srcX, dy = int64_t{to.y} - srcY;
    dstRect = RIPIntersectRRect(to.within(dst.rect), RIPOffsetRRect(src.rect, dx, dy));
    if (!isEmpty()) srcRect = RIPOffsetRRect(dstRect, -dx, -dy);
  }

  bool isEmpty() const { return RIPIsRRectEmpty(dstRect); }

  /// The source of a part of `dstRect`.
  tagRECT sourceOf(const tagRECT& part) const {
    return RIPOffsetRRect(part, srcRect.left - dstRect.left, srcRect.bottom - dstRect.bottom);
  }

  tagRECT dstRect;
  tagRECT srcRect = RIP_EMPTY_RECT;
};

/// Row `y` of a rectangle.
constexpr tagRECT rowOf(const tagRECT& rect, int y) { return {rect.left, y, rect.right, y}; }

/// Scales `from`, which lies inside `src`, onto `to`. The images differ and have the same samples.
void stretch(_RIMAGE& dst, const Area& to, const _RIMAGE& src, const tagRECT& from, int mode);

}  // namespace zeb

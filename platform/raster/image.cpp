// Making, copying and asking about images.

#include "platform/raster/image.h"

#include <zebplatform/support/block.h>
#include <zebplatform/support/guard.h>

#include "platform/raster/shares.h"

using namespace zeb;

// Members are initialised in the order of their declaration, so rect must be declared before
// tileStates, whose size comes from asking the half-built image for its tile counts.
_RIMAGE::_RIMAGE(R_IMG_ENUM imageType, int width, int height, int layout, const Pixel& fill)
    : type(imageType),
      rect(tagRECT::at(0, 0, width, height)),
      bitsPerPixel(type == R_IMG_BW ? 1 : 8 * RIPGetNumPlanesFromType(type)),
      tileStates(size_t(RIPGetNumXTiles(this)) * RIPGetNumYTiles(this)) {
  const int blockStride = RIPGetBytesPerLine(this);
  if (layout == RIP_ONE_BLOCK) block = std::make_unique<uint8_t[]>(size_t(blockStride) * height);

  // tileRows keeps pointers into tiles, so tiles must not reallocate while it grows; the reserve
  // also gives the first of them an address to point at.
  tiles.reserve(tileStates.size());
  for (int y = 0; y < height; y += RIP_TILE_SIDE) {
    tileRows.push_back(tiles.data() + tiles.size());
    for (int x = 0; x < width; x += RIP_TILE_SIDE) {
      const tagRECT r = RIPIntersectRRect(tagRECT::at(x, y, RIP_TILE_SIDE, RIP_TILE_SIDE), rect);
      const auto stride = static_cast<int>(paddedStride(rowBytes(r.width(), bitsPerPixel)));
      RIPTILESTATE& state = tileStates[tiles.size()];
      // Tile i uses state i, counted from the bottom row up and left to right. The state is picked
      // before the tile is appended, while tiles.size() is still its index.
      RIPTILE& tile = tiles.emplace_back(RIPTILE{nullptr, r.left, r.top, r.right, r.bottom, stride, type, &state});
      if (block) {
        // The tile is a window on the block, so its lines lie a whole image line apart, not its
        // own padded width.
        tile.data = &block[size_t(y) * blockStride + rowBytes(x, bitsPerPixel)];
        tile.bytesPerLine = blockStride;
        state.isInMemory = true;
        state.isOneColor = false;
      }
      if (fill.bytes != Pixel{}.bytes) fillTile(tile, fill);
    }
  }
}

// Handing a large picture's pages back to the system takes longer than most work on it, so the tiles go on every
// processor. Should the shares fail to start, the members free what is left.
_RIMAGE::~_RIMAGE() {
  RIPSetPalette(this, nullptr);
  constexpr int kTilesPerShare = 4;
  guard(0, [&] {
    forEachShare(0, static_cast<int>(tileStates.size()) - 1, kTilesPerShare, [&](int first, int last) {
      for (int i = first; i <= last; ++i) releaseMemory(tiles[i]);
    });
    return 0;
  });
}

namespace zeb {
namespace {

// The copy has the size of the whole image, and pixels keep their coordinates; those outside part
// are not copied. A step that fails throws out of require, and the handle then frees the
// unfinished copy.
ImageHandle duplicate(const _RIMAGE& image, const tagRECT& part, int layout, bool withAlpha) {
  ImageHandle copy = makeImage(image.type, image.rect.width(), image.rect.height(), layout, image.hRes, image.vRes);
  const tagRECT r = RIPIntersectRRect(part, image.rect);
  require(RIPFastBlit(nullptr, copy.get(), r.left, r.bottom, r.width(), r.height(), &image, r.left, r.bottom));
  if (image.palette) attachPalette(copy.get(), PaletteHandle(require(RIPDuplicatePalette(image.palette))));
  if (withAlpha && image.alpha) {
    const tagRECT& place = image.alphaRect;
    // Moves part into the mask's own coordinates: with the mask placed at left 100, columns 120 to
    // 150 become 20 to 50. It takes part rather than r, as a mask may reach beyond the image.
    // Negating in 64 bits keeps the lowest int from overflowing.
    const tagRECT alphaPart = RIPOffsetRRect(part, -int64_t{place.left}, -int64_t{place.bottom});
    attachAlpha(copy.get(), duplicate(*image.alpha, alphaPart, layout, false), place.left, place.bottom);
  }
  return copy;
}

}  // namespace
}  // namespace zeb

_RIMAGE* RIPCreateImageEx2(unsigned type, int width, int height, int hRes, int vRes, int layout,
                           const CLR_COLORSPEC* color, const void*, const ColorSystem::ColorContext*) {
  if (RIPGetNumPlanesFromType(type) == 0 || (layout != RIP_TILED && layout != RIP_ONE_BLOCK)) return nullptr;
  if (std::min(width, height) < 1 || std::max(width, height) > RIP_MAX_SIDE) return nullptr;

  Pixel fill;  // Stays zero for a colour that the type cannot express.
  if (color) RIPGetPixelFromColorSpec(*color, type, fill.bytes.data());
  return guard<_RIMAGE*>(nullptr, [&] {
    auto image = std::make_unique<_RIMAGE>(static_cast<R_IMG_ENUM>(type), width, height, layout, fill);
    image->hRes = hRes;
    image->vRes = vRes;
    return image.release();
  });
}

_RIMAGE* RIPCreatePalettedImageEx(int width, int height, int hRes, int vRes, int layout, const __RPALETTE* palette,
                                  const CLR_COLORSPEC* color, const ColorSystem::ColorContext* context) {
  CLR_COLORSPEC index = color ? *color : CLR_COLORSPEC::MakeInvalid();
  // A colour that converts to RGB becomes the index of the nearest entry; one that does not is
  // handed on unchanged.
  if (CLR_COLORSPEC rgb; WClrConvert::ConvertColorSpec(rgb, CLR_RGB, index, {})) {
    CLR_COLORSPEC::MakeINDEX(index, RIPGetNearestPalIndex(palette, rgb.GetRed(), rgb.GetGreen(), rgb.GetBlue()));
  }
  // The image gets a palette of its own, so the caller keeps the one passed in. The handle frees
  // the duplicate if making the image fails.
  PaletteHandle own(RIPDuplicatePalette(palette));
  if (!own) return nullptr;
  _RIMAGE* image = RIPCreateImageEx2(R_IMG_PALETTED, width, height, hRes, vRes, layout, &index, nullptr, context);
  if (image) attachPalette(image, std::move(own));
  return image;
}

_RIMAGE* RIPDuplicateImage(const _RIMAGE* image, bool withAlpha) {
  if (!image) return nullptr;
  // The union takes in a mask that sticks out: with an image of columns 0 to 99 and a mask at 90
  // to 120, the image's rect alone would lose mask columns 10 to 30.
  const tagRECT everything = RIPUnionRRect(image->rect, image->alphaRect);
  const int layout = image->block ? RIP_ONE_BLOCK : RIP_TILED;
  return guard<_RIMAGE*>(nullptr, [&] { return duplicate(*image, everything, layout, withAlpha).release(); });
}

_RIMAGE* RIPDuplicateImagePart(const _RIMAGE* image, const tagRECT& part, bool withAlpha) {
  if (!image) return nullptr;
  return guard<_RIMAGE*>(nullptr, [&] { return duplicate(*image, part, RIP_TILED, withAlpha).release(); });
}

void RIPDestroyImage(_RIMAGE* image) { delete image; }

int RIPGetWidth(const _RIMAGE* image) { return image->rect.width(); }
int RIPGetHeight(const _RIMAGE* image) { return image->rect.height(); }
tagRECT RIPGetImageRect(const _RIMAGE* image) { return image->rect; }
R_IMG_ENUM RIPGetImageType(const _RIMAGE* image) { return image->type; }
int RIPGetPlanes(const _RIMAGE* image) { return RIPGetTrueNumPlanesFromType(image->type); }
int RIPGetBitsPerPlane(const _RIMAGE* image) { return image->bitsPerPixel; }
int RIPGetHRes(const _RIMAGE* image) { return image->hRes; }
int RIPGetVRes(const _RIMAGE* image) { return image->vRes; }
void RIPSetHRes(_RIMAGE* image, int resolution) { image->hRes = resolution; }
void RIPSetVRes(_RIMAGE* image, int resolution) { image->vRes = resolution; }
// Tells the layout, not the number of tiles: a one-block image wider than RIP_TILE_SIDE still has
// several, all within its block.
int RIPIsSingleTileImage(const _RIMAGE* image) { return image->block != nullptr; }

int RIPGetBytesPerLine(const _RIMAGE* image) {
  return static_cast<int>(paddedStride(rowBytes(image->rect.width(), image->bitsPerPixel)));
}

// On success the image owns mask and lets go of another it held; on 0 mask stays the caller's. A
// null mask removes the alpha. Only left and bottom of rect count, as the size is the mask's.
int RIPSetAlpha(_RS*, const void*, _RIMAGE* image, _RIMAGE* mask, const tagRECT* rect) {
  if (!image || mask == image) return 0;
  tagRECT place = RIP_EMPTY_RECT;
  if (mask) {
    if (mask->type != R_IMG_MASK && mask->type != R_IMG_GRAY) return 0;
    // An alpha image farther out than this meets no pixel, so it may as well lie where coordinates cannot overflow.
    const auto near = [](int v) { return std::clamp(v, -2 * RIP_MAX_SIDE, 2 * RIP_MAX_SIDE); };
    place = rect ? RIPOffsetRRect(mask->rect, near(rect->left), near(rect->bottom)) : mask->rect;
  }
  // Setting the mask that is already held only moves it; reset would destroy it and keep the
  // dangling pointer.
  if (image->alpha.get() != mask) image->alpha.reset(mask);
  image->alphaRect = place;
  return 1;
}

_RIMAGE* RIPGetAlpha(const _RIMAGE* image) { return image->alpha.get(); }
const tagRECT* RIPGetAlphaRectPtr(const _RIMAGE* image) { return &image->alphaRect; }

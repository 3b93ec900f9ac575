// Images. Pixel (0, 0) is the bottom-left one, and every buffer holds its bottom row first.
#pragma once

#include <zebplatform/color.h>
#include <zebplatform/export.h>
#include <zebplatform/rect.h>

#include <cstdint>

struct _RIMAGE;     ///< An image.
struct _RS;         ///< A render state (operations.h).
struct __RPALETTE;  ///< A palette (palette.h).

/// Image types.
enum R_IMG_ENUM : unsigned {
  R_IMG_RGB = 1,        ///< Blue, green, red.
  R_IMG_CMYK = 3,       ///< Cyan, magenta, yellow, black.
  R_IMG_GRAY = 5,       ///< One byte.
  R_IMG_BW = 6,         ///< One bit, the leftmost pixel in a byte's highest; a set bit is white.
  R_IMG_PALETTED = 10,  ///< One index byte.
  R_IMG_LAB = 11,       ///< L, a + 128, b + 128.
  R_IMG_RGB48 = 12,     ///< Blue, green, red as `uint16_t`.
  R_IMG_GRAY16 = 14,    ///< One `uint16_t`.
  R_IMG_MASK = 99,      ///< One byte; the type of alpha images.
};

/// How an image keeps its pixels.
enum RIP_LAYOUT : int {
  RIP_TILED = 1,      ///< In tiles, which take no memory until they are written.
  RIP_ONE_BLOCK = 2,  ///< In one block of rows.
};

/// A resolution is dots per inch times this.
inline constexpr int RIP_RESOLUTION_PER_DPI = 39370;

/// The largest width or height of an image.
inline constexpr int RIP_MAX_SIDE = 1 << 24;

/// Bytes per pixel (1 for the one-bit type); 0 for a number that is no image type.
ZEB_API int RIPGetNumPlanesFromType(unsigned type);
/// Samples per pixel; 0 for a number that is no image type.
ZEB_API int RIPGetTrueNumPlanesFromType(unsigned type);
/// The colour model, and converter format, of a type's pixels.
ZEB_API int RIPGetColorTypeForImageType(unsigned type);

/// Makes an image filled with `color`, or with zero bytes when that is null. `reserved` and `context` may be null.
/// Null for an unknown type or layout, a side outside 1..`RIP_MAX_SIDE`, and when memory runs out.
ZEB_API _RIMAGE* RIPCreateImageEx2(unsigned type, int width, int height, int hRes, int vRes, int layout,
                                   const CLR_COLORSPEC* color, const void* reserved,
                                   const ColorSystem::ColorContext* context);
/// Another name for the same.
inline constexpr auto& RIPCreateImageEx = RIPCreateImageEx2;
/// Makes a paletted image that owns a copy of `palette`, filled with the entry nearest to `color` (null: entry 0).
ZEB_API _RIMAGE* RIPCreatePalettedImageEx(int width, int height, int hRes, int vRes, int layout,
                                          const __RPALETTE* palette, const CLR_COLORSPEC* color,
                                          const ColorSystem::ColorContext* context);
/// A copy of an image with its resolution and palette and, if asked for, its alpha image.
ZEB_API _RIMAGE* RIPDuplicateImage(const _RIMAGE* image, bool withAlpha);
/// The same, tiled, but with only the pixels of `part` copied; the others are zero and take no memory.
ZEB_API _RIMAGE* RIPDuplicateImagePart(const _RIMAGE* image, const tagRECT& part, bool withAlpha);
/// Destroys an image with its alpha image and, if it owns it, its palette. Null is ignored.
ZEB_API void RIPDestroyImage(_RIMAGE* image);

ZEB_API int RIPGetWidth(const _RIMAGE* image);
ZEB_API int RIPGetHeight(const _RIMAGE* image);
/// The whole image: {0, height - 1, width - 1, 0}.
ZEB_API tagRECT RIPGetImageRect(const _RIMAGE* image);
ZEB_API R_IMG_ENUM RIPGetImageType(const _RIMAGE* image);
/// Samples per pixel.
ZEB_API int RIPGetPlanes(const _RIMAGE* image);
/// Bits per pixel.
ZEB_API int RIPGetBitsPerPlane(const _RIMAGE* image);
/// The bytes of a whole row, padded to 4.
ZEB_API int RIPGetBytesPerLine(const _RIMAGE* image);
ZEB_API int RIPGetHRes(const _RIMAGE* image);
ZEB_API int RIPGetVRes(const _RIMAGE* image);
ZEB_API void RIPSetHRes(_RIMAGE* image, int resolution);
ZEB_API void RIPSetVRes(_RIMAGE* image, int resolution);
/// Whether the layout is `RIP_ONE_BLOCK`.
ZEB_API int RIPIsSingleTileImage(const _RIMAGE* image);

/// Copies a block out of the image into rows padded to 4 bytes. Fails unless the block lies inside the image.
ZEB_API int RIPGetImageData(const _RIMAGE* image, int x, int y, int width, int height, void* buffer);
/// The same into rows `stride` bytes apart.
ZEB_API int RIPGetImageDataEx(const _RIMAGE* image, int x, int y, int width, int height, int stride, void* buffer);
/// Copies rows `stride` bytes apart into a block that lies inside the image. Pass 0 for `flags`.
ZEB_API int RIPSetImageData(_RIMAGE* image, int x, int y, int width, int height, int stride, const void* data,
                            int flags);
/// The byte that holds pixel (x, y) of a one-block image; null for a tiled image or a pixel outside.
ZEB_API uint8_t* RIPGetImageDataPtr(_RIMAGE* image, int x, int y);
/// Sets every byte of the image.
ZEB_API int RIPMemsetData(_RIMAGE* image, uint8_t value);

/// Attaches `mask`, a mask or grey image, as the alpha image, with its bottom-left pixel at that of `rect` (null: at
/// the origin). The image owns the mask from then on and destroys its previous one; a null mask only does the latter.
/// On failure the mask stays the caller's. The first two arguments are reserved: pass null.
ZEB_API int RIPSetAlpha(_RS* reserved1, const void* reserved2, _RIMAGE* image, _RIMAGE* mask, const tagRECT* rect);
/// The alpha image, or null.
ZEB_API _RIMAGE* RIPGetAlpha(const _RIMAGE* image);
/// Where the alpha image lies, in the image's coordinates. It always has the alpha image's size; empty without one.
ZEB_API const tagRECT* RIPGetAlphaRectPtr(const _RIMAGE* image);

/// Writes a colour as one pixel of a type (a byte of 0 or 255 for the one-bit type). Fails for a colour that the type
/// cannot express; a paletted pixel takes an index colour only.
ZEB_API int RIPGetPixelFromColorSpec(const CLR_COLORSPEC& color, unsigned type, uint8_t* pixel);
/// The reverse, without loss.
ZEB_API int RIPSetColorSpecFromPixelEx(CLR_COLORSPEC& color, const uint8_t* pixel, unsigned type);

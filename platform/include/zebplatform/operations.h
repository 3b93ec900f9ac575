// Operations on whole images and blocks of them. Alpha images are left alone; they are images of their own.
#pragma once

#include <zebplatform/image.h>

#include <cstdint>

/// Raster operations. The three copies do the same here.
enum RIPROP : unsigned {
  RIP_ROP_COPY = 0,
  RIP_ROP_INVERT = 6,  ///< Full scale minus the sample.
  RIP_ROP_COPY_SCALED = 0x80000,
  RIP_ROP_COPY_RAW = 0xC0000,
  RIP_ROP_MASK = 0xC0009,  ///< The destination times the source / 255, rounded; for unscaled blocks of one-byte pixels.
};

enum RIP_STRETCH_MODE : int {
  RIP_STRETCH_NEAREST = 1,  ///< The default, and the only mode for paletted and one-bit images.
  RIP_STRETCH_SMOOTH = 2,   ///< Averages areas when shrinking and interpolates when enlarging, centred.
};

/// How a conversion to a paletted image renders the colours that the palette lacks.
enum RIP_RENDER_TYPE : int {
  RIP_RENDER_NEAREST = 1,          ///< The nearest entry. The default, and what an unknown type means.
  RIP_RENDER_FLOYD_STEINBERG = 2,  ///< Error diffusion to four neighbours: the finest grain.
  RIP_RENDER_ORDERED = 3,          ///< An 8 x 8 pattern that is fixed to the destination.
  RIP_RENDER_STUCKI = 7,           ///< Error diffusion to twelve neighbours, mostly the near ones.
  RIP_RENDER_JARVIS = 8,           ///< Error diffusion to twelve neighbours, more evenly: the coarsest grain.
};

/// A render state holds the settings of the operations below; they take null for the defaults. `context` may be null.
ZEB_API _RS* RIPCreateRS(const ColorSystem::ColorContext* context);
ZEB_API void RIPDestroyRS(_RS* state);
ZEB_API void RIPSetStretchMode(_RS* state, int mode);
ZEB_API void RIPSetRenderType(_RS* state, int type);

/// Copies a block onto a block, scaling if their sizes differ. The images must have pixels of one size (for scaling:
/// of the same samples); they may be the same image, and the blocks may overlap. What falls outside either image is
/// left out, except that a block to be scaled must lie inside the source. Pass null for the two clips.
/// A plain copy between two images needs no memory but that of the destination's tiles.
ZEB_API int RIPStretchBlitInContext(const _RS* state, _RIMAGE* dst, int dstX, int dstY, int dstWidth, int dstHeight,
                                    const void* dstClip, const _RIMAGE* src, int srcX, int srcY, int srcWidth,
                                    int srcHeight, const void* srcClip, unsigned rop);
/// The plain unscaled copy.
ZEB_API int RIPFastBlit(const _RS* state, _RIMAGE* dst, int dstX, int dstY, int width, int height, const _RIMAGE* src,
                        int srcX, int srcY);

/// Copies a block between images of any two types, converting the colours. Fails for a paletted image without a
/// palette. What falls outside either image is left out.
ZEB_API int RIPConvertImageToImage(const _RS* state, _RIMAGE* dst, int dstX, int dstY, const _RIMAGE* src, int srcX,
                                   int srcY, int width, int height);
/// Fills a block of a one-bit image from a grey one: white from `threshold` up.
ZEB_API int RIPSetBWImgFromGrayImg(_RIMAGE* dst, int dstX, int dstY, const _RIMAGE* gray, int srcX, int srcY, int width,
                                   int height, int threshold);

/// Mirrors `rect` (null: the whole image) left to right.
ZEB_API int RIPMirrorImage(const _RS* state, _RIMAGE* image, const tagRECT* rect);

/// Blurs the whole image, with its edge pixels repeated outward. `radius` is the standard deviation in pixels, up to
/// 16000, and has no bearing on the cost; unless it is positive, nothing changes. Fails for a one-bit image, and takes
/// a paletted one's indices for grey levels.
ZEB_API int RIPGaussianBlur(_RIMAGE* image, double radius);

inline constexpr int RIP_HISTOGRAM_SIZE = 5 * 256;

/// Counts the pixels of `rect` (null: all) into five blocks of 256. Block 0 is the luminance and blocks 1 to 4 are the
/// channels in logical order (red first); a grey image fills 0 and 1 alike, and a Lab image has L, a, b in 0 to 2.
/// 16-bit samples count by their 8-bit equivalents, paletted pixels by their colours. Counts stop at `INT32_MAX`.
ZEB_API int RIPHistogram(const _RIMAGE* image, const tagRECT* rect, int32_t* counts);

// Small routines that many effects share.
#pragma once

#include <zebimg/effects/engine.h>
#include <zebplatform/support/block.h>

namespace zeb {

/// Copies a block unscaled between two images with a raster operation. False when that fails.
[[nodiscard]] bool IMGBlitRect(_RIMAGE* dst, const tagRECT& dstRect, const _RIMAGE* src, int srcX, int srcY,
                               RIPROP rop);

/// The same from a run's source area to its destination rectangle. Answers `IMG_OK` or `IMG_ERR_MEMORY`.
[[nodiscard]] int blitRun(const EFFECT_DATA& run, RIPROP rop);

/// Writes a colour as one pixel of a type with byte samples and answers its size; for any other type, writes nothing
/// and answers 0. A colour that the type cannot express is zero bytes.
int IMGColorSpecToPixel(const ColorSystem::ColorContext& context, const CLR_COLORSPEC& color, uint8_t* pixel,
                        unsigned imageType);

enum class ChannelOrder { kBgr = 1, kLab = 2 };

/// The same by the number of planes: grey for 1, RGB or Lab for 3, CMYK for 4.
void IMGColorSpecToPlanes(const ColorSystem::ColorContext& context, const CLR_COLORSPEC& color, uint8_t* pixel,
                          int planes, ChannelOrder order);

/// Expresses a colour in a model. One that has no expression there stays as it is, and the answer is false.
bool convertInPlace(CLR_COLORSPEC& color, int model, const ColorSystem::ColorContext& context);

/// Copies one byte of each pixel under `to`; `from` holds them. The pixels of the two may differ in size.
void copyPlane(const ConstBlock& from, const Block& to, int plane);

/// Converts the pixels under `to` from one image type's form to another's; `from` holds them. False when that fails.
[[nodiscard]] bool convertBlock(const ColorSystem::ColorContext& context, const ConstBlock& from, unsigned fromType,
                                const Block& to, unsigned toType);

/// Gives the run's destination a copy of `palette` for its own. A palette that it shared with the source stays with
/// that.
void giveDestinationPalette(const EFFECT_DATA& run, const __RPALETTE& palette);

/// A run from the whole of one image to the whole of another.
EFFECT_DATA wholeImageRun(_RIMAGE* src, _RIMAGE* dst, const CLR_COLORSPEC& color,
                          const ColorSystem::ColorContext& context);

}  // namespace zeb

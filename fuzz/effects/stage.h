// The images and rectangles of one run, and what must hold for them afterwards.
#pragma once

#include <zebplatform/support/handles.h>

#include "fuzz/effects/input.h"

namespace fuzz {

using Bytes = std::vector<uint8_t>;
using zeb::ImageHandle;

/// Across hundreds of tiles, where a distortion's footprints grow as long as the strip.
inline constexpr int kLongStrip = 70000;
/// Across a few tiles, for an effect that takes a sample for every pixel between a pixel and a far point: a pixel then
/// costs as much as the strip is long, and a long strip would take the sanitized build many minutes.
inline constexpr int kShortStrip = 16 * RIP_TILE_SIDE;

/// Mostly tiny, which is quick; now and then a side crosses a tile border, and seldom both. Rarely a strip runs across
/// many tiles.
inline tagPOINT anySize(Input& in, int strip = kLongStrip) {
  // The upper bound is drawn first and the side after it, so a side of 1 to 4 pixels can come from
  // any of the bounds, but one above 24 only from 70.
  const auto small = [&] { return in.between(1, in.oneOf({4, 24, 24, 70})); };
  // One or two tile sides plus -1 to 24, so the side ends a pixel short of a tile border, on it,
  // or a little past it.
  const auto large = [&] { return RIP_TILE_SIDE * (in.oneIn(8) ? 2 : 1) + in.between(-1, 24); };
  // Of the 256 byte values, 210 fall to the default of two small sides; a long strip has one value
  // for each direction, and so has an image that crosses a border both ways.
  switch (in.byte()) {
    case 210: return {strip, in.between(1, 3)};
    case 211: return {in.between(1, 3), strip};
    case 212 ... 215: return {in.between(60, 120), in.between(30, 90)};
    case 216 ... 237: return {large(), in.between(1, 12)};
    case 238 ... 254: return {in.between(1, 12), large()};
    case 255: return {RIP_TILE_SIDE + in.between(1, 8), RIP_TILE_SIDE + in.between(1, 8)};
    default: return {small(), small()};
  }
}

/// Mostly `usual` or a part of it; else one that lies about it, or anywhere.
inline tagRECT anyRect(Input& in, tagRECT usual) {
  switch (in.byte() % 16) {
    case 0 ... 8: return usual;
    case 9 ... 13: {
      // Rectangles here have bottom <= top. Each later side is drawn from the earlier one onwards,
      // so the part is never inverted but can be empty: from {0, 10, 20, 0}, left 5 and bottom 3
      // leave 3 to 10 for top and 5 to 20 for right.
      const int left = in.between(usual.left, usual.right), bottom = in.between(usual.bottom, usual.top);
      return {left, in.between(bottom, usual.top), in.between(left, usual.right), bottom};
    }
    case 14:
      // Every side moves by itself, so a small rectangle can turn inside out: left 0 and right 4
      // may become 8 and -4.
      return {usual.left - in.between(-8, 8), usual.top + in.between(-8, 8), usual.right + in.between(-8, 8),
              usual.bottom - in.between(-8, 8)};
    default: fill(in, usual); return usual;
  }
}

inline tagPOINT anyOffset(Input& in) {
  switch (in.byte() % 8) {
    case 0 ... 3: return {0, 0};
    case 4 ... 6: return {in.between(-12, 12), in.between(-12, 12)};
    default: return any<tagPOINT>(in);
  }
}

// All patterns but the single colour are computed byte by byte, not pixel by pixel, so in an image
// with several bytes to a pixel the channels differ.
inline void paint(Input& in, _RIMAGE* image) {
  enum { kNoise, kBlackAndWhite, kRamp, kPrint, kTurnedSheet, kOneColorTiles };
  const int pattern = in.between(kNoise, kOneColorTiles), stride = RIPGetBytesPerLine(image);
  if (pattern == kOneColorTiles) {
    RIPMemsetData(image, in.oneOf<uint8_t>({0, 255, 100}));
    return;
  }
  Bytes bytes(size_t(stride) * RIPGetHeight(image));
  // Seeded from the input, so that the same input paints the same noise again.
  std::minstd_rand random(in.byte());
  const int height = RIPGetHeight(image), slope = in.between(-24, 24), margin = in.between(2, 10);
  const auto sample = [&](int x, int y) -> unsigned {
    switch (pattern) {
      case kNoise: return random() >> 8;
      case kBlackAndWhite: return random() & 256 ? 255 : 0;
      // The later cast to a byte wraps the ramp: x 250 and y 4 give 262, stored as 6.
      case kRamp: return x + 3 * y;
      // Three dark rows in every eight, slanted by `slope`, beside a white margin. Adding 64, a
      // multiple of 8, leaves the rows in place and keeps the sum positive while the slant climbs
      // less than that. With slope 24, x 100 adds 9: row 8 gives 81 % 8 = 1, dark, and row 10
      // gives 3, white.
      case kPrint: return x > 8 && y > 2 && (y + 64 + x * slope / 256) % 8 < 3 ? 0 : 255;
      default: {
        // Coordinates from the centre, `across` in bytes. In a tiny image the half sides below
        // drop to zero or less, so all of it is white: stride 12 and margin 2 leave 6 - 6 = 0.
        const int across = x - stride / 2, up = y - height / 2;
        const bool isInside = std::abs(across + up * slope / 64) < stride / 2 - 3 * margin &&
                              std::abs(up - across * slope / 64) < height / 2 - margin;
        return isInside ? 0 : 255;
      }
    }
  };
  // Index order matters to the two random patterns, where every sample takes the next number.
  for (int i = 0; i < std::ssize(bytes); ++i) bytes[i] = static_cast<uint8_t>(sample(i % stride, i / stride));
  RIPSetImageData(image, 0, 0, RIPGetWidth(image), RIPGetHeight(image), stride, bytes.data(), 0);
}

inline ImageHandle anyPlainImage(Input& in, unsigned type, tagPOINT size) {
  const int layout = in.oneOf({RIP_TILED, RIP_ONE_BLOCK});
  const int hRes = in.oneIn(4) ? in.number() : in.oneOf({300, 72, 20, 20, 1}) * RIP_RESOLUTION_PER_DPI;
  ImageHandle image = zeb::makeImage(type, size.x, size.y, layout, hRes, in.oneIn(8) ? in.number() : hRes);
  paint(in, image.get());
  if (type == R_IMG_PALETTED) RIPSetPalette(image.get(), arrayOrNull<__RPALETTE>(in));
  return image;
}

inline ImageHandle anyImage(Input& in, unsigned type, tagPOINT size, bool withAlpha, int strip = kLongStrip) {
  ImageHandle image = anyPlainImage(in, type, size);
  if (!withAlpha) return image;
  ImageHandle alpha = anyPlainImage(in, R_IMG_MASK, in.oneIn(3) ? anySize(in, strip) : size);
  const tagPOINT offset = anyOffset(in);
  const tagRECT rect = RIPOffsetRRect(RIPGetImageRect(alpha.get()), offset.x, offset.y);
  // Once attached, the alpha image belongs to `image`, so its handle must let go or it would be
  // deleted twice. If attaching fails, the handle still deletes it.
  if (RIPSetAlpha(nullptr, nullptr, image.get(), alpha.get(), &rect)) static_cast<void>(alpha.release());
  return image;
}

/// The pixels of an image and of its alpha image.
inline Bytes pixelsOf(const _RIMAGE* image) {
  Bytes bytes;
  for (; image; image = RIPGetAlpha(image)) {
    const size_t start = bytes.size();
    // New bytes start as zero, so any that the read below leaves alone compare equal between two
    // snapshots.
    bytes.resize(start + size_t(RIPGetBytesPerLine(image)) * RIPGetHeight(image));
    RIPGetImageData(image, 0, 0, RIPGetWidth(image), RIPGetHeight(image), &bytes[start]);
  }
  return bytes;
}

inline Bytes paletteOf(const _RIMAGE* image) {
  const __RPALETTE* palette = RIPGetPalette(image);
  return palette ? Bytes(std::begin(palette->entries), std::end(palette->entries)) : Bytes();
}

// Owns the images that `run` points to, and remembers their pixels from before the effect.
// Construct it, run the effect on `run` and `progress`, then call checkAfterwards().
class Stage {
 public:
  /// The destination mostly has `destinationType` or, if that is 0, the source's. No image is longer than `strip`.
  Stage(Input& in, unsigned type, unsigned destinationType = 0, int strip = kLongStrip) {
    MTSetCPUCount(in.oneOf({1, 1, 2, 3}));
    const tagPOINT size = anySize(in, strip);
    const bool withAlpha = in.oneIn(3);
    source_ = anyImage(in, type, size, withAlpha, strip);
    // Comes before the assignments below, so the images and rectangles chosen there have the last
    // word, even when this call gets no image.
    IMGInitEffectData(&run, any<CLR_COLORSPEC>(in), {}, in.oneIn(8) ? nullptr : source_.get());
    run.srcImage = source_.get();
    run.dstImage =
        chooseDestination(in, destinationType ? destinationType : type, size, withAlpha != in.oneIn(8), strip);
    chooseRectangles(in);

    progress_ = {report, reinterpret_cast<uint64_t>(this), any<uint32_t>(in)};
    progress = in.oneIn(2) ? &progress_ : nullptr;
    // With 2 left, the third report is answered with 0, which cancels. INT_MAX stands for no
    // cancelling.
    reportsLeft_ = in.oneIn(3) ? in.between(0, 15) : INT_MAX;

    sourcePixels_ = pixelsOf(run.srcImage);
    destinationPixels_ = pixelsOf(run.dstImage);
    destinationPalette_ = paletteOf(run.dstImage);
  }
  // A copy's `progress_` would still carry the address of the original.
  Stage(const Stage&) = delete;

  bool wasCancelled() const { return reportsLeft_ < 0; }

  void checkAfterwards(bool refused) const {
    check(!RIPIsImageLocked(run.srcImage) && !RIPIsImageLocked(run.dstImage), "no tile stays locked");
    // In place, the destination is the source or its alpha image, so the source may well change.
    if (destination_) check(pixelsOf(run.srcImage) == sourcePixels_, "the source is only read");
    if (!refused) return;
    check(pixelsOf(run.dstImage) == destinationPixels_ && paletteOf(run.dstImage) == destinationPalette_,
          "a refusal leaves the destination untouched");
  }

  EFFECT_DATA run;
  IMGPROGRESS* progress;

 private:
  _RIMAGE* chooseDestination(Input& in, unsigned usualType, tagPOINT size, bool withAlpha, int strip) {
    _RIMAGE* source = source_.get();
    // In place: `destination_` stays null, and the result belongs to `source_`.
    if (in.oneIn(4)) return RIPGetAlpha(source) && in.oneIn(8) ? RIPGetAlpha(source) : source;
    const unsigned type = in.oneIn(8) ? in.imageType() : usualType;
    destination_ = anyImage(in, type, in.oneIn(6) ? anySize(in, strip) : size, withAlpha, strip);
    if (type == R_IMG_PALETTED && in.oneIn(3)) RIPSetPalette(destination_.get(), RIPGetPalette(source));
    return destination_.get();
  }

  void chooseRectangles(Input& in) {
    const tagRECT image = RIPGetImageRect(run.srcImage);
    run.srcBounds = anyRect(in, image);
    const tagRECT inside = RIPIntersectRRect(run.srcBounds, image);
    // anyRect() draws between the sides of this rectangle, so an empty overlap, whose sides may be
    // out of order, gives way to the whole image.
    const tagRECT usual = RIPIsRRectEmpty(inside) || in.oneIn(8) ? image : inside;
    run.srcRect = anyRect(in, usual);
    run.srcRegion = anyRect(in, usual);
    const tagPOINT offset = anyOffset(in);
    run.dstRect =
        in.oneIn(16) ? anyRect(in, RIPGetImageRect(run.dstImage)) : RIPOffsetRRect(run.srcRect, offset.x, offset.y);
  }

  // Gets the stage back from the address stored in `progress_`. Nonzero means go on.
  static int32_t report(uint32_t, uint32_t, uint64_t stage) {
    return --reinterpret_cast<Stage*>(stage)->reportsLeft_ >= 0;
  }

  ImageHandle source_;
  ImageHandle destination_;  // Null in place.
  IMGPROGRESS progress_;
  int reportsLeft_;
  Bytes sourcePixels_;
  Bytes destinationPixels_;
  Bytes destinationPalette_;
};

}  // namespace fuzz

// Pictures and short cuts for the tests of the colour adjustments.
#pragma once

#include "tests/support/picture.h"

namespace test {

inline int fullScaleOf(unsigned type) { return type == R_IMG_RGB48 ? 65535 : 255; }

/// A picture with `rule(pixel)` for each pixel of another.
inline Picture mapped(Picture picture, const std::function<Samples(const Samples&)>& rule) {
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) std::ranges::copy(rule(picture.pixel(x, y)), &picture.at(x, y));
  }
  return picture;
}

/// Noise over two tiles, with rows of what noise seldom brings: greys, near greys, and ties between channels.
inline Picture manyColors(unsigned type) {
  const Picture grain = noise(type, 301, 60);
  const int top = fullScaleOf(type);
  return computedLike(grain, [&](int x, int y, int plane) {
    const int own = grain.at(x, y, plane), gray = x * top / 300;
    if (y == 0) return gray;
    if (y < 10) return std::clamp(gray + own % (y * y + 1) - y * y / 2, 0, top);
    return y < 20 ? own % 6 * top / 5 : own;
  });
}

struct FixedHls {
  int hue = 0, lightness = 0, saturation = 0;
};

/// By the exported conversions, from and to blue, green, red.
inline FixedHls fixedHlsOf(const Samples& bgr, int fullScale = 255) {
  FixedHls c;
  RGB2HLS(bgr[2], bgr[1], bgr[0], &c.hue, &c.saturation, &c.lightness, fullScale > 255);
  return c;
}

inline Samples pixelOf(const FixedHls& c, int fullScale = 255) {
  Samples bgr(3);
  HLS2RGB(c.hue, c.lightness, c.saturation, &bgr[2], &bgr[1], &bgr[0], fullScale > 255);
  return bgr;
}

/// What the colour layer makes of a pixel in another type.
inline Samples converted(const Samples& pixel, unsigned fromType, unsigned toType) {
  std::vector<uint8_t> in(pixel.begin(), pixel.end()), out(RIPGetNumPlanesFromType(toType));
  CLR_COLORSPEC color;
  RIPSetColorSpecFromPixelEx(color, in.data(), fromType);
  WClrConvert::ConvertColorSpec(color, RIPGetColorTypeForImageType(toType), color, {});
  RIPGetPixelFromColorSpec(color, toType, out.data());
  return {out.begin(), out.end()};
}

}  // namespace test

// One colour from and to 8-bit RGB, the model through which all others meet.
#pragma once

#include <array>
#include <cstdint>

namespace zeb {

struct Rgb {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
};

/// A colour's components as `CLR_COLORSPEC` keeps them.
using Components = std::array<uint16_t, 4>;

constexpr uint8_t luminance(Rgb c) {
  return static_cast<uint8_t>((299 * c.red + 587 * c.green + 114 * c.blue + 500) / 1000);
}

Components cmykFromRgb(Rgb color);
Rgb rgbFromCmyk(const Components& cmyk);

Components labFromRgb(Rgb color);
Rgb rgbFromLab(const Components& lab);

/// A Lab pixel: L, and a and b plus 128.
using LabPixel = std::array<uint8_t, 3>;

/// Rows of pixels, with the bytes that `labFromRgb` and `rgbFromLab` give one colour, rounded as a Lab pixel is.
void labPixelsFromRgb(const Rgb* colors, LabPixel* out, int count);
void rgbFromLabPixels(const LabPixel* pixels, Rgb* out, int count);

Components hsbFromRgb(Rgb color);
Rgb rgbFromHsb(const Components& hsb);

Components hlsFromRgb(Rgb color);
Rgb rgbFromHls(const Components& hls);

}  // namespace zeb

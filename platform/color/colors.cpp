// Single colours from one model to another.

#include <zebplatform/color.h>
#include <zebplatform/support/pixels.h>

#include <optional>
#include <type_traits>

#include "platform/color/formulas.h"
#include "platform/color/models.h"

// Converts one colour by way of 8-bit RGB: rgbOf brings the source model to Rgb, and componentsIn
// takes that on to the target model. Finer levels than a byte holds are lost on the way, except
// where both models agree and the components pass through as they are. A model that the switches
// don't know gives an empty optional, which ConvertColorSpec turns into an invalid colour and
// false.
static_assert(sizeof(CLR_COLORSPEC) == 40 && std::is_trivially_copyable_v<CLR_COLORSPEC>);

namespace zeb {
namespace {

std::optional<Rgb> rgbOf(const CLR_COLORSPEC& color) {
  const Components& c = color.components;
  switch (canonicalModel(color.GetType())) {
    case CLR_RGB: return Rgb{color.GetRed(), color.GetGreen(), color.GetBlue()};
    case CLR_GRAY: return Rgb{color.GetGray(), color.GetGray(), color.GetGray()};
    case CLR_RGB48: return Rgb{toByte(c[0]), toByte(c[1]), toByte(c[2])};
    case CLR_GRAY16: return Rgb{toByte(c[0]), toByte(c[0]), toByte(c[0])};
    case CLR_CMYK: return rgbFromCmyk(c);
    case CLR_LAB: return rgbFromLab(c);
    case CLR_HSB: return rgbFromHsb(c);
    case CLR_HLS: return rgbFromHls(c);
    default: return std::nullopt;
  }
}

std::optional<Components> componentsIn(int model, Rgb c) {
  // Widened from bytes, so a 16-bit component made here takes at most 256 different levels.
  const auto wide = fromByte<uint16_t>;
  switch (canonicalModel(model)) {
    case CLR_RGB: return Components{c.red, c.green, c.blue};
    case CLR_GRAY: return Components{luminance(c)};
    case CLR_RGB48: return Components{wide(c.red), wide(c.green), wide(c.blue)};
    case CLR_GRAY16: return Components{wide(luminance(c))};
    case CLR_CMYK: return cmykFromRgb(c);
    case CLR_LAB: return labFromRgb(c);
    case CLR_HSB: return hsbFromRgb(c);
    case CLR_HLS: return hlsFromRgb(c);
    default: return std::nullopt;
  }
}

std::optional<Components> componentsIn(int model, const CLR_COLORSPEC& color) {
  // Without this shortcut a CLR_GRAY16 colour asked for as CLR_GRAY16 would be cut to a byte and
  // widened again. CLR_NONE is kept out, so that asking for no model doesn't succeed just because
  // the colour has none.
  if (model != CLR_NONE && canonicalModel(model) == canonicalModel(color.GetType())) return color.components;
  const std::optional<Rgb> rgb = rgbOf(color);
  return rgb ? componentsIn(model, *rgb) : std::nullopt;
}

}  // namespace
}  // namespace zeb

using namespace zeb;

ColorSystem::ColorContext::~ColorContext() = default;

const ColorSystem::ColorContext& ColorSystem::ColorContext::GetActiveColorContext() {
  static const ColorContext active;
  return active;
}

bool WClrConvert::ConvertColorSpec(CLR_COLORSPEC& out, int model, const CLR_COLORSPEC& in,
                                   const ColorSystem::ColorContext&) {
  const std::optional<Components> components = componentsIn(model, in);
  // The result carries the model as the caller gave it, not its canonical form. `in` has been read
  // by now, so `out` may be the same object.
  out = components ? CLR_COLORSPEC{static_cast<uint32_t>(model), *components} : CLR_COLORSPEC::MakeInvalid();
  return components.has_value();
}

// The model of `in` isn't checked here. Pure green, 0, 255, 0, gives hue 120, saturation 255 and
// brightness 255.
void WClrConvert::ConvertRGBToHSB(CLR_COLORSPEC& out, const CLR_COLORSPEC& in) {
  out = {CLR_HSB, hsbFromRgb({in.GetRed(), in.GetGreen(), in.GetBlue()})};
}

void WClrConvert::ConvertHSBToRGB(CLR_COLORSPEC& out, const CLR_COLORSPEC& in) {
  const Rgb rgb = rgbFromHsb(in.components);
  CLR_COLORSPEC::MakeRGB(out, rgb.red, rgb.green, rgb.blue);
}

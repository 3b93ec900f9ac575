// Colours, their models and conversions between them. The formulas are the plain ones: sRGB, CIE L*a*b* under D65,
// Rec. 601 luminance and full black generation.
#pragma once

#include <zebplatform/export.h>
#include <zebplatform/guid.h>

#include <array>
#include <concepts>
#include <cstdint>

namespace ColorSystem {
class ColorContext;
}

namespace KvoUtils::Serialization {
class InputArchive;
class OutputArchive;
}  // namespace KvoUtils::Serialization

/// Colours, and records that hold them, are stored in the archives of archive.h.
namespace KvoClr {
using KvoUtils::Serialization::InputArchive;
using KvoUtils::Serialization::OutputArchive;
}  // namespace KvoClr

/// Colour models. They double as the pixel formats of `ColorSystem::ColorConverter`.
enum CLR_MODEL : int {
  CLR_NONE = 0,
  CLR_CMYK = 2,     ///< Components 0..255. As a pixel: cyan, magenta, yellow, black.
  CLR_CMYK255 = 3,  ///< The same components under a second number.
  CLR_RGB = 5,      ///< As a pixel: blue, green, red.
  CLR_HSB = 6,      ///< Hue 0..359 degrees, saturation and brightness 0..255.
  CLR_HLS = 7,      ///< Hue 0..359 degrees, lightness and saturation 0..255.
  CLR_GRAY = 9,
  CLR_LAB = 12,      ///< L 0..255, a and b -128..127. As a pixel: L, a + 128, b + 128.
  CLR_INDEX = 13,    ///< An entry of some palette.
  CLR_LAB255 = 18,   ///< Lab with a and b neutral at 128.
  CLR_RGB48 = 105,   ///< RGB with 16-bit samples.
  CLR_GRAY16 = 109,  ///< Grey with a 16-bit sample.
};

/// A colour as files and flat records hold it. All zero is no colour.
struct CLR_COLORSPEC_125X {
  uint8_t model;
  /// The short key of a spot colour's palette: the exclusive or of its GUID's bytes, taken three at a time.
  std::array<uint8_t, 3> paletteKey;
  uint16_t spotIndex;
  std::array<uint8_t, 6> components;  ///< Four bytes for CMYK, otherwise three 16-bit values.
};

/// A colour in one model: a plain value of 40 bytes. A new one is no colour (`CLR_NONE`).
/// Each getter is meaningful for the model it belongs to; convert first.
struct CLR_COLORSPEC {
  uint32_t model = CLR_NONE;
  /// In the order of the model's name. Lab keeps eight fraction bits, so that a colour survives a trip through it.
  std::array<uint16_t, 4> components{};
  KvoUtils::Guid spotPalette{};  ///< Null unless this is a spot colour (spot_palettes.h). A conversion drops it.
  uint16_t spotIndex = 0;        ///< Its place in that palette.
  std::array<uint8_t, 10> spare{};

  static constexpr CLR_COLORSPEC MakeInvalid() { return {}; }
  static constexpr void MakeRGB(CLR_COLORSPEC& color, uint8_t red, uint8_t green, uint8_t blue) {
    color = {CLR_RGB, {red, green, blue}};
  }
  static constexpr void MakeGRAY(CLR_COLORSPEC& color, uint8_t gray) { color = {CLR_GRAY, {gray}}; }
  static constexpr void MakeINDEX(CLR_COLORSPEC& color, uint16_t index) { color = {CLR_INDEX, {index}}; }
  static constexpr void MakeCMYK255(CLR_COLORSPEC& color, uint8_t c, uint8_t m, uint8_t y, uint8_t k) {
    color = {CLR_CMYK255, {c, m, y, k}};
  }
  static constexpr void MakeLAB(CLR_COLORSPEC& color, uint8_t l, int8_t a, int8_t b) {
    color = {CLR_LAB, {uint16_t(l << 8), uint16_t((a + 128) << 8), uint16_t((b + 128) << 8)}};
  }
  static constexpr void MakeHSB(CLR_COLORSPEC& color, uint16_t hue, uint8_t saturation, uint8_t brightness) {
    color = {CLR_HSB, {hue, saturation, brightness}};
  }
  static constexpr void MakeHLS(CLR_COLORSPEC& color, uint16_t hue, uint8_t lightness, uint8_t saturation) {
    color = {CLR_HLS, {hue, lightness, saturation}};
  }

  constexpr int GetType() const { return static_cast<int>(model); }

  constexpr uint8_t GetRed() const { return byte(0); }
  constexpr uint8_t GetGreen() const { return byte(1); }
  constexpr uint8_t GetBlue() const { return byte(2); }
  /// Blue, green, red: the bytes of a pixel.
  constexpr std::array<uint8_t, 3> GetRGB() const { return {GetBlue(), GetGreen(), GetRed()}; }
  constexpr uint8_t GetGray() const { return byte(0); }
  constexpr uint16_t GetIndex() const { return components[0]; }

  constexpr uint8_t GetCyan() const { return byte(0); }
  constexpr uint8_t GetMagenta() const { return byte(1); }
  constexpr uint8_t GetYellow() const { return byte(2); }
  constexpr uint8_t GetBlack() const { return byte(3); }
  constexpr uint8_t GetCyan255() const { return GetCyan(); }
  constexpr uint8_t GetMagenta255() const { return GetMagenta(); }
  constexpr uint8_t GetYellow255() const { return GetYellow(); }
  constexpr uint8_t GetBlack255() const { return GetBlack(); }

  constexpr uint8_t GetLAB255L() const { return rounded(0); }
  constexpr uint8_t GetLAB255a() const { return rounded(1); }
  constexpr uint8_t GetLAB255b() const { return rounded(2); }
  constexpr uint8_t GetLABL() const { return GetLAB255L(); }
  constexpr int8_t GetLABa() const { return static_cast<int8_t>(GetLAB255a() - 128); }
  constexpr int8_t GetLABb() const { return static_cast<int8_t>(GetLAB255b() - 128); }

  constexpr uint16_t GetHue() const { return components[0]; }
  constexpr uint8_t GetSaturation() const { return byte(1); }
  constexpr uint8_t GetBrightness() const { return byte(2); }
  constexpr uint16_t GetHLSHue() const { return components[0]; }
  constexpr uint8_t GetHLSLightness() const { return byte(1); }
  constexpr uint8_t GetHLSSaturation() const { return byte(2); }

  constexpr bool operator==(const CLR_COLORSPEC&) const = default;

  ZEB_API void SaveIn12(CLR_COLORSPEC_125X& stored, const ColorSystem::ColorContext& context,
                        bool reserved = false) const;
  ZEB_API void LoadFrom12(const CLR_COLORSPEC_125X& stored);
  /// The same. It is a template so that assigning a braced list still means a colour.
  CLR_COLORSPEC& operator=(const std::same_as<CLR_COLORSPEC_125X> auto& stored) {
    LoadFrom12(stored);
    return *this;
  }

  /// The archive record is the fields up to `spotIndex`, 30 bytes. Both answer the archive's status; a load that fails
  /// leaves the colour as it was.
  ZEB_API bool SaveIn(KvoClr::OutputArchive& archive) const;
  ZEB_API bool LoadFrom(KvoClr::InputArchive& archive);

 private:
  constexpr uint8_t byte(size_t i) const { return static_cast<uint8_t>(components[i]); }
  constexpr uint8_t rounded(size_t i) const { return static_cast<uint8_t>((components[i] + 128) >> 8); }
};

namespace ColorSystem {

/// The colour management of a document. This layer has no profiles, so all contexts convert alike.
class ZEB_API ColorContext {
 public:
  ColorContext() = default;
  ColorContext(const ColorContext&) = default;
  ColorContext& operator=(const ColorContext&) = default;
  virtual ~ColorContext();

  static const ColorContext& GetActiveColorContext();
};

/// Converts blocks of pixels.
class ZEB_API ColorConverter {
 public:
  explicit ColorConverter(const ColorContext& context);

  /// Converts width x height pixels between any two of the RGB, CMYK, Lab and grey formats, 16-bit ones included;
  /// false for another format. Strides are in bytes; a destination stride of 0 means rows padded to 4 bytes.
  /// The blocks may be the same memory when the two pixels have the same size.
  [[nodiscard]] bool ConvertPixels(const uint8_t* src, int srcFormat, int srcStride, uint8_t* dst, int dstFormat,
                                   int dstStride, int width, int height) const;
};

}  // namespace ColorSystem

namespace WClrConvert {

/// Expresses `in` in a model; `out` may be `in` itself. No colour and an index colour have no other expression:
/// the answer is then false and `out` is no colour.
ZEB_API bool ConvertColorSpec(CLR_COLORSPEC& out, int model, const CLR_COLORSPEC& in,
                              const ColorSystem::ColorContext& context);

/// Brightness is the largest component; hue and saturation are truncated.
ZEB_API void ConvertRGBToHSB(CLR_COLORSPEC& out, const CLR_COLORSPEC& in);
ZEB_API void ConvertHSBToRGB(CLR_COLORSPEC& out, const CLR_COLORSPEC& in);

}  // namespace WClrConvert

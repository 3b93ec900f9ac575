// Rows of pixels from one format to another. Each format says how it reads and writes one pixel as 8-bit RGB; the
// loop for a pair of formats is made from the two.

#include <zebplatform/color.h>
#include <zebplatform/support/block.h>
#include <zebplatform/support/pixels.h>
#include <zebplatform/support/vector_paths.h>

#include <algorithm>
#include <cstring>

#include "platform/color/formulas.h"
#include "platform/color/models.h"

namespace zeb {
namespace {

// Turns a pair of formats known only at run time into a pair of types, so that the choice is made
// once per call and not for each pixel. ConvertPixels has withFormat pick the source type and,
// inside that, the destination type, then runs convertRow for the pair on each row. Different
// formats meet in 8-bit RGB, so 16-bit samples stay exact only when both formats are the same.
// Nothing is written unless both formats are known.
template <class Sample>
struct RgbFormat {
  using Pixel = std::array<Sample, 3>;
  static Rgb read(const Pixel& p) { return {toByte(p[kRed]), toByte(p[kGreen]), toByte(p[kBlue])}; }
  // Blue is stored first; the indices that `read` uses must match this order.
  static Pixel write(Rgb c) { return {fromByte<Sample>(c.blue), fromByte<Sample>(c.green), fromByte<Sample>(c.red)}; }
};

template <class Sample>
struct GrayFormat {
  using Pixel = std::array<Sample, 1>;
  static Rgb read(const Pixel& p) { return {toByte(p[0]), toByte(p[0]), toByte(p[0])}; }
  static Pixel write(Rgb c) { return {fromByte<Sample>(luminance(c))}; }
};

struct CmykFormat {
  using Pixel = std::array<uint8_t, 4>;
  static Rgb read(const Pixel& p) { return rgbFromCmyk({p[0], p[1], p[2], p[3]}); }
  static Pixel write(Rgb c) {
    const CLR_COLORSPEC color{CLR_CMYK, cmykFromRgb(c)};
    return {color.GetCyan(), color.GetMagenta(), color.GetYellow(), color.GetBlack()};
  }
};

// Lab pixels are converted a row at a time, which is much faster than a colour at a time.
struct LabFormat {
  using Pixel = LabPixel;
};

// `work` receives an empty object whose type alone tells it the format. For an unknown format it
// isn't called, and the result is false.
template <class Work>
bool withFormat(int format, Work&& work) {
  switch (canonicalModel(format)) {
    case CLR_RGB: return work(RgbFormat<uint8_t>{});
    case CLR_RGB48: return work(RgbFormat<uint16_t>{});
    case CLR_GRAY: return work(GrayFormat<uint8_t>{});
    case CLR_GRAY16: return work(GrayFormat<uint16_t>{});
    case CLR_CMYK: return work(CmykFormat{});
    case CLR_LAB: return work(LabFormat{});
    default: return false;
  }
}

constexpr int kStretch = 256;

template <class From, class To>
ZEB_HOT_LOOP void convertRow(const uint8_t* src, uint8_t* dst, int width) {
  const auto* in = reinterpret_cast<const typename From::Pixel*>(src);
  auto* out = reinterpret_cast<typename To::Pixel*>(dst);
  // Tested first because LabFormat has no `read` or `write`: past this branch at most one side is
  // Lab. The copy also allows the rows to overlap.
  if constexpr (std::is_same_v<From, To>) {
    std::memmove(out, in, width * sizeof *in);
  } else if constexpr (std::is_same_v<From, LabFormat> || std::is_same_v<To, LabFormat>) {
    Rgb colors[kStretch];
    for (int first = 0; first < width; first += kStretch) {
      // Keeps within `colors`: a row of 600 pixels is taken as 256, 256 and 88.
      const int count = std::min(kStretch, width - first);
      if constexpr (std::is_same_v<From, LabFormat>) {
        rgbFromLabPixels(in + first, colors, count);
        for (int x = 0; x < count; ++x) out[first + x] = To::write(colors[x]);
      } else {
        for (int x = 0; x < count; ++x) colors[x] = From::read(in[first + x]);
        labPixelsFromRgb(colors, out + first, count);
      }
    }
  } else {
    for (int x = 0; x < width; ++x) out[x] = To::write(From::read(in[x]));
  }
}

}  // namespace
}  // namespace zeb

using namespace zeb;

ColorSystem::ColorConverter::ColorConverter(const ColorContext&) {}

bool ColorSystem::ColorConverter::ConvertPixels(const uint8_t* src, int srcFormat, int srcStride, uint8_t* dst,
                                                int dstFormat, int dstStride, int width, int height) const {
  // A width of 0, or a height of 0 or less, is no failure: no pixel is touched and the result is
  // true if both formats are known.
  if (!src || !dst || width < 0) return false;
  return withFormat(srcFormat, [&]<class From>(From) {
    return withFormat(dstFormat, [&]<class To>(To) {
      // A destination stride of 0 asks for padded rows: 5 pixels of CLR_RGB48 pass 30 bytes to
      // paddedStride. The source stride is used as given. Row offsets are 64-bit, so tall images
      // don't overflow an int.
      const int64_t stride = dstStride ? dstStride : paddedStride(width * int64_t{sizeof(typename To::Pixel)});
      for (int64_t y = 0; y < height; ++y) convertRow<From, To>(src + y * srcStride, dst + y * stride, width);
      return true;
    });
  });
}

// What each image type's pixel is, and colours as such pixels.

#include <zebplatform/image.h>
#include <zebplatform/support/pixels.h>

#include <algorithm>
#include <cstring>

namespace zeb {
namespace {

struct TypeFacts {
  R_IMG_ENUM type;
  int bytes;
  int samples;
  CLR_MODEL model;
};

constexpr TypeFacts kTypes[] = {
    {R_IMG_RGB, 3, 3, CLR_RGB},     {R_IMG_CMYK, 4, 4, CLR_CMYK},      {R_IMG_GRAY, 1, 1, CLR_GRAY},
    {R_IMG_BW, 1, 1, CLR_NONE},     {R_IMG_PALETTED, 1, 1, CLR_INDEX}, {R_IMG_LAB, 3, 3, CLR_LAB},
    {R_IMG_RGB48, 6, 3, CLR_RGB48}, {R_IMG_GRAY16, 2, 1, CLR_GRAY16},  {R_IMG_MASK, 1, 1, CLR_GRAY},
};

TypeFacts factsOf(unsigned type) {
  const auto* found = std::ranges::find(kTypes, type, &TypeFacts::type);
  return found == std::end(kTypes) ? TypeFacts{} : *found;
}

int modelOfPixel(unsigned type) { return type == R_IMG_BW ? CLR_GRAY : factsOf(type).model; }

// Which component of a colour a pixel's sample is.
int componentOf(int sample, int model) { return model == CLR_RGB || model == CLR_RGB48 ? 2 - sample : sample; }

}  // namespace
}  // namespace zeb

using namespace zeb;

int RIPGetNumPlanesFromType(unsigned type) { return factsOf(type).bytes; }
int RIPGetTrueNumPlanesFromType(unsigned type) { return factsOf(type).samples; }
int RIPGetColorTypeForImageType(unsigned type) { return factsOf(type).model; }

int RIPGetPixelFromColorSpec(const CLR_COLORSPEC& color, unsigned type, uint8_t* pixel) {
  const int model = modelOfPixel(type);
  CLR_COLORSPEC own;
  if (!WClrConvert::ConvertColorSpec(own, model, color, ColorSystem::ColorContext::GetActiveColorContext())) return 0;

  if (type == R_IMG_BW) own.components[0] = own.GetGray() >= 128 ? 255 : 0;
  if (type == R_IMG_LAB) own.components = {own.GetLAB255L(), own.GetLAB255a(), own.GetLAB255b()};
  withPixelType(type, [&]<class Sample, int Planes>() {
    for (int i = 0; i < Planes; ++i) {
      const auto sample = static_cast<Sample>(own.components[componentOf(i, model)]);
      std::memcpy(pixel + i * sizeof sample, &sample, sizeof sample);
    }
  });
  return 1;
}

int RIPSetColorSpecFromPixelEx(CLR_COLORSPEC& color, const uint8_t* pixel, unsigned type) {
  const int model = modelOfPixel(type);
  if (model == CLR_NONE) return 0;

  color = {static_cast<uint32_t>(model)};
  withPixelType(type, [&]<class Sample, int Planes>() {
    for (int i = 0; i < Planes; ++i) {
      Sample sample;
      std::memcpy(&sample, pixel + i * sizeof sample, sizeof sample);
      color.components[componentOf(i, model)] = static_cast<uint16_t>(model == CLR_LAB ? sample << 8 : sample);
    }
  });
  return 1;
}

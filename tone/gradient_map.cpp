// Gradient map. A pixel's brightness has 256 levels, so the gradient is worked out once for each of them, as a pixel of
// the image's type. That happens in the worker, because only a run has the colour context for the stops.

#include <zebimg/effects/tone.h>
#include <zebplatform/support/vector_paths.h>

#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "engine/routines.h"
#include "tone/inks.h"
#include "tone/lens.h"
#include "tone/pixel_batch.h"

namespace zeb {
namespace {

struct GRADIENTMAPPARAMS : EFFECTPARAMS {
  explicit GRADIENTMAPPARAMS(const GradientMapLensParams& params) : stops(params) {}

  GradientMapLensParams stops;
};

// A colour in the order of its pixel's bytes; Lab's a and b are signed.
using Components = std::array<int, 4>;
using Ramp = std::array<PixelBytes, 256>;

struct Stop {
  int position;
  std::optional<Components> color;  // None if it cannot be converted.
};

CLR_MODEL blendingModelOf(unsigned type) {
  switch (type) {
    case R_IMG_RGB:
    case R_IMG_GRAY: return CLR_RGB;
    case R_IMG_CMYK: return CLR_CMYK;
    case R_IMG_LAB: return CLR_LAB;
    default: return CLR_NONE;
  }
}

std::optional<Components> componentsOf(CLR_COLORSPEC c, CLR_MODEL model, const ColorSystem::ColorContext& context) {
  if (!convertInPlace(c, model, context)) return std::nullopt;
  if (model == CLR_CMYK) return Components{c.GetCyan(), c.GetMagenta(), c.GetYellow(), c.GetBlack()};
  if (model == CLR_LAB) return Components{c.GetLABL(), c.GetLABa(), c.GetLABb()};
  return Components{c.GetBlue(), c.GetGreen(), c.GetRed()};
}

std::vector<Stop> stopsOf(const GradientMapLensParams& params, CLR_MODEL model,
                          const ColorSystem::ColorContext& context) {
  std::vector<Stop> stops(std::min<int>(params.count, IMG_MAX_GRADIENT_STOPS));
  for (size_t i = 0; i < stops.size(); ++i)
    stops[i] = {params.positions[i], componentsOf(params.colors[i], model, context)};
  return stops;
}

// The result may lie outside the components' range.
std::optional<Components> IMGGradientMapColorAt(const std::vector<Stop>& stops, double level, CLR_MODEL model) {
  const double position = level * 100 / 255;
  const auto to = std::ranges::find_if(stops, [&](const Stop& stop) { return stop.position >= position; });
  if (to == stops.begin()) return to->color;
  const auto from = to - 1;
  if (to == stops.end()) return from->color;
  if (!from->color || !to->color) return std::nullopt;

  const int span = to->position - from->position;
  double percent = 100.0 / span * (position - from->position);
  if (model == CLR_RGB && span < 5) percent -= 15;
  Components blend = *from->color;
  for (size_t i = 0; i < blend.size(); ++i) {
    blend[i] = static_cast<int>(((*to->color)[i] - blend[i]) * percent / 100 + blend[i]);
  }
  return blend;
}

uint8_t brightness(uint8_t red, uint8_t green, uint8_t blue) {
  return static_cast<uint8_t>((38 * red + 76 * green + 14 * blue) >> 7);
}

template <int Planes>
uint8_t levelOf(const uint8_t* pixel) {
  if constexpr (Planes == 1) {
    return pixel[0];
  } else if constexpr (Planes == 3) {
    return brightness(pixel[kRed], pixel[kGreen], pixel[kBlue]);
  } else {
    const auto [blue, green, red] = bgrOfInks<uint8_t>({pixel[kCyan], pixel[kMagenta], pixel[kYellow], pixel[kBlack]});
    return brightness(red, green, blue);
  }
}

PixelBytes pixelOf(const Components& color, unsigned type) {
  if (type == R_IMG_LAB) return {saturate(color[0]), saturate(color[1] + 128), saturate(color[2] + 128)};
  const PixelBytes pixel{saturate(color[0]), saturate(color[1]), saturate(color[2]), saturate(color[3])};
  return type == R_IMG_GRAY ? PixelBytes{levelOf<3>(pixel.data())} : pixel;
}

// The levels are found for a batch of pixels at a time, which vectorises; the look-up does not.
template <int Planes>
ZEB_HOT_LOOP void mapRow(std::span<uint8_t> row, const Ramp& ramp) {
  PerPixel<uint8_t> levels;
  for (size_t done = 0; done < row.size(); done += kBatchSize * Planes) {
    uint8_t* pixels = &row[done];
    const size_t count = std::min(levels.size(), (row.size() - done) / Planes);
    for (size_t x = 0; x < count; ++x) levels[x] = levelOf<Planes>(pixels + x * Planes);
    for (size_t x = 0; x < count; ++x) std::memcpy(pixels + x * Planes, ramp[levels[x]].data(), Planes);
  }
}

int mapGradient(const Block& group, const EFFECT_DATA& band, IMGMAPPARAMS& effect) {
  const unsigned type = effect.imageType;
  const CLR_MODEL model = blendingModelOf(type);
  const GradientMapLensParams& params = paramsOf<GRADIENTMAPPARAMS>(effect).stops;
  if (model == CLR_NONE || params.count < 2) return IMG_OK;

  const std::vector<Stop> stops = stopsOf(params, model, band.colorContext);
  Ramp ramp;
  for (int level = 0; level < 256; ++level) {
    const std::optional<Components> color = IMGGradientMapColorAt(stops, level, model);
    if (!color) return IMG_ERR_FAILED;
    ramp[level] = pixelOf(*color, type);
  }

  // A Lab pixel's level is that of its RGB equivalent, and the ramp then makes Lab of it again.
  if (type == R_IMG_LAB && !convertBlock(band.colorContext, group, type, group, R_IMG_RGB)) return IMG_ERR_FAILED;
  withPlanes(effect.planes,
             [&]<int Planes>() { forEachLensRow(group, [&](std::span<uint8_t> row) { mapRow<Planes>(row, ramp); }); });
  return IMG_OK;
}

constexpr IMGROWPROC IMGGradientMapRows = lensWorker<mapGradient, LensNeeds::kDestination>;

}  // namespace
}  // namespace zeb

using namespace zeb;

IMGMAPPARAMS* IMGGradientMapLensPrep(unsigned imageType, const GradientMapLensParams* params) {
  return prepareLens(imageType, params, IMGGradientMapRows,
                     [](PreparedEffect& effect, const auto& stops) { effect.makeParams<GRADIENTMAPPARAMS>(stops); });
}

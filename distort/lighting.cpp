// The lighting effect: each tile group starts black, and the lights add to it in turn.

#include <zebimg/effects/lighting.h>

#include <algorithm>
#include <optional>
#include <span>

#include "distort/light_geometry.h"
#include "distort/lights.h"
#include "engine/prepared.h"

namespace zeb {
namespace {

struct LIGHTINGFXPARAMS final : EFFECTPARAMS {
  explicit LIGHTINGFXPARAMS(std::span<const LIGHTSOURCETYPE> callersLights) : lights(callersLights) {}

  std::span<const LIGHTSOURCETYPE> lights;
};

// The host may change its lights after the Prep, so this is asked again at each run, before it is split; the worker
// asks too, for a record whose host has put in workers of its own.
int checkLights(const EFFECT_DATA&, const IMGMAPPARAMS& effect) {
  for (const LIGHTSOURCETYPE& light : paramsOf<LIGHTINGFXPARAMS>(effect).lights) {
    if (!light.settings) return IMG_ERR_UNSUPPORTED;
    if (light.enabled && light.lightType == IMG_LIGHT_SPOT && Cone(light).isDegenerate()) return IMG_ERR_FAILED;
  }
  return IMG_OK;
}

int illuminate(const TileGroup& group, const EFFECT_DATA& band, IMGPROGRESS* progress, IMGMAPPARAMS& effect) {
  if (const int code = checkLights(band, effect); code != IMG_OK) return code;
  const std::span<const LIGHTSOURCETYPE> lights = paramsOf<LIGHTINGFXPARAMS>(effect).lights;

  std::optional<LIGHTINGBUMPMAP> bumps;
  const int bumpSource = lights.empty() ? IMG_BUMP_NONE : lights.front().settings->bumpSource;
  if (bumpSource != IMG_BUMP_NONE) bumps.emplace(group, band.srcBounds, bumpSource);

  for (int y = group.dst.rect.bottom; y <= group.dst.rect.top; ++y) std::ranges::fill(group.dst.row(y), 0);
  // Only the lights that shine report, so only they have a share of the bar.
  ProgressScope scope(progress, static_cast<int>(std::ranges::count_if(lights, &LIGHTSOURCETYPE::enabled)));
  for (const LIGHTSOURCETYPE& light : lights) {
    if (!light.enabled) continue;
    if (const int result = IMGLightingApplyLight(light, group, band, bumps ? &*bumps : nullptr, progress);
        result != IMG_OK) {
      return result;
    }
    scope.advance();
  }
  return IMG_OK;
}

constexpr IMGROWPROC IMGLightingRows = rowWorker<illuminate>;

void IMGLightingSourceRect(const tagRECT* wanted, const tagRECT* bounds, tagRECT* block, IMGMAPPARAMS*) {
  *block = grownWithin(*wanted, LIGHTINGBUMPMAP::kReach, LIGHTINGBUMPMAP::kReach, *bounds);
}

}  // namespace
}  // namespace zeb

using namespace zeb;

IMGMAPPARAMS* IMGLightingEffectsPrep(unsigned imageType, int nLights, LIGHTSOURCETYPE* lights, int16_t*) {
  return prepare(IMG_EFFECT_LIGHTING, imageType, [&](PreparedEffect& effect) {
    effect.refuseUnless(hasByteSamples(imageType) && imageType != R_IMG_CMYK && (lights || nLights <= 0));
    const std::span all(lights, lights ? std::max(nLights, 0) : 0);
    // Several hosts' threads may prepare from one array, so only what the clamp changes is written back.
    for (LIGHTSOURCETYPE& light : all) {
      if (light.focus != focusOf(light)) light.focus = focusOf(light);
      if (effect.refuseUnless(light.settings) && light.settings->bumpDepth != bumpDepthOf(light)) {
        light.settings->bumpDepth = bumpDepthOf(light);
      }
    }
    effect.makeParams<LIGHTINGFXPARAMS>(all);
    effect.traits.refusalFor = checkLights;
    effect.rowProc = IMGLightingRows;
    effect.srcRectProc = IMGLightingSourceRect;
  });
}

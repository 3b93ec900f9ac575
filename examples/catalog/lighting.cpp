/*
 * Builds the catalog entries for the lighting effect, with one for scatter beside them. lighting()
 * packs settings and a list of lights into a prepare callback, which stores its own copies in the
 * Call it is given and passes them to IMGLightingEffectsPrep. lightingFamily() supplies the
 * numbers and returns the entries under one title.
 */
#include "examples/catalog/catalog.h"

namespace catalog {
namespace {

constexpr CLR_COLORSPEC kWhite{CLR_RGB, {255, 255, 255}};
constexpr CLR_COLORSPEC kAmber{CLR_RGB, {255, 200, 130}};
constexpr CLR_COLORSPEC kSkyBlue{CLR_RGB, {130, 180, 255}};

Entry lighting(std::string name, LIGHTINGFXSETTINGS settings, std::vector<LIGHTSOURCETYPE> lights, double budget = 0) {
  const auto prepare = [=](Call& c) {
    // What the lambda captured is const and serves each later call too, so the pointers and flags
    // below are set on a copy that the call holds.
    std::vector<LIGHTSOURCETYPE>& kept = c.keep(lights);
    for (LIGHTSOURCETYPE& light : kept) {
      // The tables below give no settings pointer or enabled flag, so both are filled in here,
      // with one kept copy of the settings for each light.
      light.settings = &c.keep(settings);
      light.enabled = 1;
    }
    return IMGLightingEffectsPrep(c.type, static_cast<int>(kept.size()), kept.data(), nullptr);
  };
  return {.name = std::move(name),
          .prepare = prepare,
          .types = {R_IMG_RGB, R_IMG_GRAY, R_IMG_PALETTED, R_IMG_LAB, R_IMG_MASK},
          .budget = budget};
}

}  // namespace

Family lightingFamily() {
  constexpr LIGHTINGFXSETTINGS kFlat{IMG_BUMP_NONE, 0, 0, 100}, kRelief{IMG_BUMP_LUMINANCE, 50, 0, 100};
  // Position, colour, type, height, azimuth, elevation, intensity, cone, focus.
  std::vector<Entry> entries{
      lighting("lighting_spot_with_relief", kRelief,
               {{-0.3f, -0.3f, kWhite, IMG_LIGHT_SPOT, 400, 135, 60, 3600, 140, 40}}, 30),
      lighting("lighting_narrow_spot", kFlat,
               {{0, 0, kSkyBlue, IMG_LIGHT_AMBIENT, 0, 0, 0, 30},
                {-0.4f, 0.45f, kAmber, IMG_LIGHT_SPOT, 300, 35, 45, 2000, 44, 60}}),
      lighting("lighting_two_points", kFlat,
               {{-0.3f, -0.2f, kAmber, IMG_LIGHT_POINT, 150, 0, 0, 300},
                {0.3f, 0.25f, kSkyBlue, IMG_LIGHT_POINT, 150, 0, 0, 300}}),
      lighting("lighting_directional", kRelief, {{0, 0, kWhite, IMG_LIGHT_DIRECTIONAL, 0, 135, 35, 140}}),
      {.name = "scatter",
       .prepare = [](Call& c) { return IMGScatterPrep(c.type, 10, 10); },
       .alpha = Alpha::kProcessed,
       .budget = 8,
       .quirks = kRandom},
  };
  return {"Lighting and scatter", entries};
}

}  // namespace catalog

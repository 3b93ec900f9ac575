/*
 * Builds the catalog entries for effects on tone and colour, and for conversion to a palette.
 * Simple effects go through tableEffect(), which only wraps a callback. toneMap() measures the
 * source's histogram, lets a build function turn it into a table and passes that table on.
 * conversion() makes a parameter record that lives as long as the call keeps it. toneFamily()
 * lists the entries, spelling out those whose types, alpha or quirks fit no helper.
 */
#include <zebplatform/support/handles.h>

#include <array>

#include "examples/catalog/catalog.h"

namespace catalog {
namespace {

Entry tableEffect(std::string name, std::function<IMGMAPPARAMS*(Call&)> prepare) {
  return {.name = std::move(name), .prepare = std::move(prepare), .types = kByteAndWordTypes, .budget = 1.2};
}

// Paletted and one-bit images are left out: a paletted byte is an index, so mapping it as a tone
// would pick unrelated colours.
const Types kContinuousTypes{R_IMG_RGB, R_IMG_CMYK, R_IMG_GRAY, R_IMG_LAB, R_IMG_MASK, R_IMG_RGB48, R_IMG_GRAY16};

// A tone map whose table `build(type, histogram, table)` fills.
Entry toneMap(std::string name, void (*build)(unsigned type, const int32_t* histogram, uint8_t* table)) {
  // Captures just the function pointer. The histogram and table are made anew on each call,
  // because they depend on that call's source and type.
  const auto prepare = [build](Call& c) {
    int32_t histogram[RIP_HISTOGRAM_SIZE];
    zeb::require(RIPHistogram(c.source, nullptr, histogram));
    // The histogram is used up by `build` and can live on the stack, but the table's address goes
    // into the prepared effect, so the call keeps the array. It starts zeroed.
    uint8_t* table = c.keep(std::array<uint8_t, IMG_TONE_TABLE_SIZE>{}).data();
    build(c.type, histogram, table);
    return IMGToneMapPrep(c.type, table);
  };
  return {.name = std::move(name), .prepare = prepare, .types = kContinuousTypes, .budget = 1.2};
}

// Sets only the first element of gamma, inLow and inHigh here, and passes the histogram through
// with them.
void buildLevels(unsigned type, const int32_t* histogram, uint8_t* table) {
  LevelsParams p;
  p.gamma[0] = 140;
  p.inLow[0] = 50;
  p.inHigh[0] = 235;
  IMGBuildXlateEqualize(type, histogram, table, p.inLow, p.inHigh, p.outLow, p.outHigh, p.gamma, 0, 1, 50, 50);
}

// Gives all five slots the same limits: zero for curves and floors, 50 for ceilings.
void buildEqualization(unsigned type, const int32_t* histogram, uint8_t* table) {
  const int curves[5] = {}, floors[5] = {}, ceilings[5] = {50, 50, 50, 50, 50};
  IMGBuildXlateHistEqualize(type, histogram, table, IMG_ALL_CHANNELS, curves, floors, ceilings);
}

// Asks for a midtone of warm brown (150, 125, 100) to become a cool grey-blue (125, 135, 150). A
// paletted call gets null before any effect is prepared, in line with the entry's types, which
// omit it.
IMGMAPPARAMS* prepareSampleTarget(Call& c) {
  SampleTargetParams p{.useMidtones = 1};
  CLR_COLORSPEC::MakeRGB(p.midtoneSample, 150, 125, 100);
  CLR_COLORSPEC::MakeRGB(p.midtoneTarget, 125, 135, 150);
  if (c.type == R_IMG_PALETTED) return nullptr;  // By number it would be prepared for the palette.
  return IMGPrepareEffect(IMG_EFFECT_SAMPLE_TARGET, &p, c.source, nullptr, nullptr, c.source, nullptr, nullptr,
                          c.context);
}

// Three stops, at 0, 50 and 100, run from dark blue through red to pale yellow. The count has to
// match the number of positions and colours filled in.
IMGMAPPARAMS* prepareGradientMap(Call& c) {
  GradientMapLensParams dusk{.count = 3, .positions = {0, 50, 100}};
  CLR_COLORSPEC::MakeRGB(dusk.colors[0], 15, 10, 70);
  CLR_COLORSPEC::MakeRGB(dusk.colors[1], 220, 70, 80);
  CLR_COLORSPEC::MakeRGB(dusk.colors[2], 255, 245, 170);
  return IMGGradientMapLensPrep(c.type, &dusk);
}

Entry conversion(std::string name, IMG_PALETTE_TYPE palette, int colorCount, IMG_DITHER_MODE dither,
                 double budget = 0) {
  const auto prepare = [=](Call& c) {
    using Record = IMG_CONVERTTOPALETTED_PARAMS;
    // The record is given back through the library's own function for this effect's parameters, so
    // the shared pointer carries that as its deleter.
    const auto release = [](Record* record) { IMGDeleteEffectParams(IMG_EFFECT_CONVERT_TO_PALETTED, record); };
    // IMGConvertToPalettedPrep receives a bare pointer, so ownership stays with the shared pointer
    // kept in the call. Each call makes its own record, and none is shared between calls.
    const auto& record = c.keep(std::shared_ptr<Record>(
        new Record{.colorCount = colorCount, .ditherMode = dither, .paletteType = palette}, release));
    return IMGConvertToPalettedPrep(c.type, record.get());
  };
  return {.name = std::move(name),
          .prepare = prepare,
          .types = kAllTypes,
          .alpha = Alpha::kLeftAlone,
          .budget = budget,
          .quirks = kMakesPaletted | kCannotBeCancelled};
}

}  // namespace

Family toneFamily() {
  // Entries with a type list of their own are narrower than kContinuousTypes: the sample target
  // goes without Lab, local equalizing without the 16-bit types, and the gradient map without
  // those and masks. Local equalizing also names the error with which it may refuse.
  std::vector<Entry> entries{
      tableEffect("brightness_contrast", [](Call& c) { return IMGAdjustBCIPrep(c.type, 10, 30, 5); }),
      tableEffect("color_balance", [](Call& c) { return IMGAdjustCBalancePrep(c.type, 30, 0, -30, 1, 1, 1, 1); }),
      tableEffect("posterize", [](Call& c) { return IMGPosterizePrep(c.type, 4); }),
      tableEffect("bit_planes", [](Call& c) { return IMGBitPlanesPrep(c.type, 7, 6, 6); }),
      tableEffect("gamma", [](Call& c) { return IMGGammaPrep(c.type, 180); }),
      tableEffect("solarize", [](Call& c) { return IMGSolarizePrep(c.type, 255); }),
      {.name = "invert",
       .prepare = [](Call& c) { return IMGInvertPrep(c.type); },
       .types = kAllTypes,
       .alpha = Alpha::kLeftAlone,
       .budget = 0.5,
       .quirks = kCannotBeCancelled},
      toneMap("tone_map_levels", buildLevels),
      toneMap("tone_map_equalize", buildEqualization),
      {.name = "tone_map_sample_target",
       .prepare = prepareSampleTarget,
       .types = {R_IMG_RGB, R_IMG_CMYK, R_IMG_GRAY, R_IMG_MASK, R_IMG_RGB48, R_IMG_GRAY16},
       .budget = 1.2},
      tableEffect("exposure", [](Call& c) { return IMGExposurePrep(c.type, IMG_EXPOSURE_POWER); }),
      {.name = "threshold",
       .prepare =
           [](Call& c) {
             return IMGThresholdPrep(c.type, IMG_ALL_CHANNELS, IMG_THRESHOLD_KEEP_ABOVE, 0, 127, 255, nullptr);
           },
       .types = kContinuousTypes,
       .budget = 1.2},
      {.name = "local_equalize",
       .prepare = [](Call& c) { return IMGLocalHistPrep(c.type, 31, 31); },
       .types = {R_IMG_RGB, R_IMG_CMYK, R_IMG_GRAY, R_IMG_LAB, R_IMG_MASK},
       .budget = 80,
       .refusal = IMG_ERR_MEMORY},
      {.name = "gradient_map",
       .prepare = prepareGradientMap,
       .types = {R_IMG_RGB, R_IMG_CMYK, R_IMG_GRAY, R_IMG_LAB},
       .budget = 2,
       .quirks = kTransformsDestination | kCannotBeCancelled | kIgnoresOtherTypes},
      conversion("paletted_256_diffused", IMG_PALETTE_OPTIMIZED, 256, IMG_DITHER_FLOYD_STEINBERG, 45),
      conversion("paletted_16_diffused", IMG_PALETTE_OPTIMIZED, 16, IMG_DITHER_STUCKI),
      conversion("paletted_uniform_ordered", IMG_PALETTE_UNIFORM, 256, IMG_DITHER_ORDERED),
  };
  return {"Tone", entries};
}

}  // namespace catalog

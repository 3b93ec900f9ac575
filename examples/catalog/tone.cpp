#include "examples/catalog/catalog.h"

namespace catalog {
namespace {

Entry tableEffect(std::string name, std::function<IMGMAPPARAMS*(Call&)> prepare) {
  return {.name = std::move(name), .prepare = std::move(prepare), .types = kByteAndWordTypes, .budget = 1.2};
}

}  // namespace

Family toneFamily() {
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
  };
  return {"Tone", entries};
}

}  // namespace catalog

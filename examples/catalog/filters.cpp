#include "examples/catalog/catalog.h"

namespace catalog {
namespace {

Entry byteFilter(std::string name, double budget, std::function<IMGMAPPARAMS*(Call&)> prepare) {
  return {.name = std::move(name), .prepare = std::move(prepare), .budget = budget};
}

}  // namespace

Family filterFamily() {
  std::vector<Entry> entries{
      byteFilter("smooth", 1, [](Call& c) { return IMGCnvSmoothPrep(c.type, 90); }),
      byteFilter("soften", 1, [](Call& c) { return IMGCnvSoftenPrep(c.type, 90); }),
      byteFilter("directional_smooth", 4, [](Call& c) { return IMGCnvDirectionalSmoothPrep(c.type, 100); }),
      byteFilter("directional_sharpen", 4, [](Call& c) { return IMGCnvDirectionalSharpenPrep(c.type, 100); }),
      byteFilter("adaptive_unsharp", 10, [](Call& c) { return IMGCnvAdaptiveUnsharpPrep(c.type, 100); }),
      byteFilter("psychedelic", 10, [](Call& c) { return IMGCnvPsychedelicPrep(c.type, 127); }),
      byteFilter("remove_noise", 1, [](Call& c) { return IMGCnvRemoveNoisePrep(c.type, 127, 1); }),
      byteFilter("edge_detect", 4,
                 [](Call& c) { return IMGCnvEdgeDetectPrep(c.type, IMG_EDGE_DETECT_ON_BLACK, 2, {}, c.context); }),
      byteFilter("find_edges", 10, [](Call& c) { return IMGCnvFindEdgesPrep(c.type, IMG_FIND_EDGES_SOFT, 70); }),
      byteFilter("contour", 4, [](Call& c) { return IMGCnvContourPrep(c.type, IMG_CONTOUR_INSIDE, 128); }),
  };
  return {"Filters", entries};
}

}  // namespace catalog

/*
 * Joins the families into one list and supplies what a user of an entry needs to run it: a
 * destination, a run record and a reading of the result.
 */
#include "examples/catalog/catalog.h"

#include <zebplatform/support/handles.h>

namespace catalog {

const std::vector<Family>& families() {
  // Built on the first call and kept unchanged, so the pointers that `entries` collects stay valid
  // until the program ends.
  static const std::vector<Family> all{toneFamily(),    colorFamily(),    filterFamily(), blurFamily(),
                                       distortFamily(), lightingFamily(), scanFamily(),   chainFamily()};
  return all;
}

std::vector<const Entry*> entries() {
  std::vector<const Entry*> all;
  for (const Family& family : families()) {
    for (const Entry& entry : family.entries) all.push_back(&entry);
  }
  return all;
}

Image destinationFor(const Entry& entry, const _RIMAGE* source) {
  if (!entry.has(kMakesPaletted)) return Image(zeb::require(RIPDuplicateImage(source, true)));
  // The new image takes the source's layout, one block or tiles.
  const int layout = RIPIsSingleTileImage(source) ? RIP_ONE_BLOCK : RIP_TILED;
  return Image(zeb::makeImage(R_IMG_PALETTED, RIPGetWidth(source), RIPGetHeight(source), layout).release());
}

EFFECT_DATA wholeRun(_RIMAGE* source, _RIMAGE* destination) {
  CLR_COLORSPEC white;
  CLR_COLORSPEC::MakeRGB(white, 255, 255, 255);
  EFFECT_DATA run;
  IMGInitEffectData(&run, white, {}, source);
  run.srcImage = source;
  run.dstImage = destination;
  // Source and destination rectangles are equal, so nothing is shifted or cut.
  run.srcRect = run.srcBounds = run.srcRegion = run.dstRect = RIPGetImageRect(source);
  return run;
}

bool succeeded(const Entry& entry, int result) { return result == IMG_OK || (entry.has(kOnlyMeasures) && result == 1); }

}  // namespace catalog

// Deskew: by how much a page is turned.

#include "scan/deskew.h"

#include <zebimg/effects/scan.h>

#include "engine/prepared.h"
#include "scan/page.h"

namespace zeb {
namespace {

struct DESKEWPARAMS : EFFECTPARAMS {
  int* angle = nullptr;
};

// Leaves the page mirrored or not.
int IMGScanDeskewMeasure(_RIMAGE* page) {
  if (const std::optional<int> angle = outlineAngle(page)) return *angle;

  // Text is only believed if its mirror image leans the other way by about as much.
  constexpr int kLargestDisagreement = 4;
  const std::optional<int> angle = IMGDeskewTextAngle(page);
  if (!angle) return 0;
  require(RIPMirrorImage(nullptr, page, nullptr));
  const std::optional<int> mirrored = IMGDeskewTextAngle(page);
  return mirrored && std::abs(*angle + *mirrored) <= kLargestDisagreement ? (*angle - *mirrored) / 2 : 0;
}

int IMGScanDeskewImage(EFFECT_DATA* run, IMGMAPPARAMS* effect, IMGPROGRESS*) {
  if (!hasGrayLevels(run->dstImage)) return IMG_ERR_UNSUPPORTED;
  const ImageHandle page = pageOf(run->dstImage);
  *paramsOf<DESKEWPARAMS>(*effect).angle = page ? IMGScanDeskewMeasure(page.get()) : 0;
  return page ? IMG_SCAN_FOUND : IMG_OK;
}

}  // namespace
}  // namespace zeb

using namespace zeb;

IMGMAPPARAMS* IMGScanDeskewPrep(unsigned imageType, int* angle) {
  return prepare(IMG_EFFECT_SCAN_DESKEW, imageType, [&](PreparedEffect& effect) {
    effect.refuseUnless(angle != nullptr);
    effect.makeParams<DESKEWPARAMS>().angle = angle;
    effect.imageProc = IMGScanDeskewImage;
    effect.traits.reach = Reach::kWholeImages;
  });
}

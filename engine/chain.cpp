// Chains: the list of steps, and running it.

#include "engine/chain.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/bands.h"
#include "engine/destination_walk.h"
#include "engine/effect_table.h"
#include "engine/prepared.h"
#include "engine/progress.h"
#include "engine/routines.h"
#include "engine/run.h"

namespace zeb {
namespace {

struct MULTIEFFECTPARAMS final : EFFECTPARAMS {
  MULTIEFFECTPARAMS(const IMG_MULTIEFFECT_PARAMS& list, bool ownsList) : chain(list), ownsNodes(ownsList) {}
  ~MULTIEFFECTPARAMS() override {
    if (ownsNodes) IMGMultiEffectDeleteAllEffects(&chain);
  }

  IMG_MULTIEFFECT_PARAMS chain;
  bool ownsNodes;
};

IMGMAPPARAMS* prepareChain(unsigned imageType, const IMG_MULTIEFFECT_PARAMS& chain, bool ownsNodes) {
  return prepare(IMG_EFFECT_NONE, imageType, [&](PreparedEffect& effect) {
    effect.isChain = 1;
    // Each step copies what it reads of its own run in place; the chain copies only for a last step that reads the
    // source after an earlier one has written it.
    effect.traits.copiesSourceItself = true;
    effect.makeParams<MULTIEFFECTPARAMS>(chain, ownsNodes);
  });
}

// The size of a step's record; 0 for an effect that cannot be a step.
int stepRecordSize(int effect) {
  const NumberedEffect* row = findNumberedEffect(effect);
  return row && row->has(kChainStep) ? row->recordSize : 0;
}

// All steps are prepared before the first one runs, so that a chain that cannot be finished is not begun.
int prepareSteps(const IMG_MULTIEFFECT_PARAMS& chain, const Request& request, std::vector<EffectHandle>& steps) {
  int position = 0;
  for (const MULTIEFFECTNODE* node = chain.head; node; node = node->next) {
    if (position++ < chain.skip) continue;
    if (!node->paramRecord || stepRecordSize(node->effect) == 0) return IMG_ERR_UNSUPPORTED;
    EffectHandle step(require(findNumberedEffect(node->effect)->prepare(node->paramRecord, request)));
    if (const int refusal = traitsOf(*step).refusal; refusal != IMG_OK) return refusal;
    steps.push_back(std::move(step));
  }
  return IMG_OK;
}

ImageHandle makeWhiteTwin(const _RIMAGE* image) {
  CLR_COLORSPEC white;
  CLR_COLORSPEC::MakeGRAY(white, 255);
  const int width = RIPGetWidth(image), height = RIPGetHeight(image);
  const int hRes = RIPGetHRes(image), vRes = RIPGetVRes(image);
  const R_IMG_ENUM type = RIPGetImageType(image);
  const __RPALETTE* palette = type == R_IMG_PALETTED ? RIPGetPalette(image) : nullptr;
  return ImageHandle(
      require(palette ? RIPCreatePalettedImageEx(width, height, hRes, vRes, RIP_TILED, palette, &white, nullptr)
                      : RIPCreateImageEx2(type, width, height, hRes, vRes, RIP_TILED, &white, nullptr, nullptr)));
}

// The run of a step that reads what the step before it wrote, which lies at the destination's coordinates.
EFFECT_DATA runAfter(const EFFECT_DATA& run, _RIMAGE* previous) {
  const int dx = run.dstRect.left - run.srcRect.left, dy = run.dstRect.bottom - run.srcRect.bottom;
  EFFECT_DATA next = run;
  next.srcImage = previous;
  next.srcRect = run.dstRect;
  next.srcBounds = RIPOffsetRRect(run.srcBounds, dx, dy);
  next.srcRegion = RIPOffsetRRect(run.srcRegion, dx, dy);
  return next;
}

// The steps take turns in writing the two images, so that the last one writes the destination.
std::vector<EFFECT_DATA> runsOfSteps(const EFFECT_DATA& run, size_t count, bool lastFromSource, _RIMAGE* temporary) {
  std::vector<EFFECT_DATA> runs;
  for (size_t stepsLeft = count; stepsLeft-- > 0;) {
    const bool readsSource = runs.empty() || (lastFromSource && stepsLeft == 0);
    runs.push_back(readsSource ? run : runAfter(run, runs.back().dstImage));
    runs.back().dstImage = stepsLeft % 2 == 0 ? run.dstImage : temporary;
  }
  return runs;
}

// What a step, which is a row worker, would refuse only when its turn came.
bool wouldRefuse(IMGMAPPARAMS& step, EFFECT_DATA run) {
  if (!fitRectangles(run) || !sourceReadByBands(run, step).contains(run.srcRect)) return true;
  const tagRECT underAlpha = RIPIntersectRRect(run.dstRect, *RIPGetAlphaRectPtr(run.dstImage));
  return !step.rowAlphaProc && bothHaveAlpha(run) && !RIPIsRRectEmpty(underAlpha);
}

// In place, what the last step reads of the source, if an earlier step writes over it first.
ImageHandle sourceOfLastStep(const EFFECT_DATA& run, const std::vector<EFFECT_DATA>& runs, IMGMAPPARAMS& last) {
  const auto writesSource = [&](const EFFECT_DATA& step) {
    return step.dstImage == run.srcImage || step.dstImage == RIPGetAlpha(run.srcImage);
  };
  if (runs.back().srcImage != run.srcImage || std::none_of(runs.begin(), runs.end() - 1, writesSource)) return nullptr;
  EFFECT_DATA lastRun = runs.back();
  require(fitRectangles(lastRun));
  return ImageHandle(require(RIPDuplicateImagePart(run.srcImage, sourceReadByBands(lastRun, last), true)));
}

int runSteps(const EFFECT_DATA& run, const std::vector<EffectHandle>& steps, bool lastFromSource,
             IMGPROGRESS* progress) {
  const ImageHandle temporary = makeWhiteTwin(run.dstImage);
  std::vector<EFFECT_DATA> runs = runsOfSteps(run, steps.size(), lastFromSource, temporary.get());
  for (size_t i = 1; i < steps.size(); ++i) {
    if (wouldRefuse(*steps[i], runs[i])) return IMG_ERR_UNSUPPORTED;
  }
  const ImageHandle original = sourceOfLastStep(run, runs, *steps.back());
  if (original) runs.back().srcImage = original.get();

  ProgressScope scope(progress, static_cast<int>(steps.size()));
  for (size_t i = 0; i < steps.size(); ++i) {
    const int result = IMGDoImageEx(&runs[i], steps[i].get(), progress);
    if (result == IMG_CANCELLED && runs[i].dstImage != run.dstImage) {
      require(blitRun(runAfter(run, runs[i].dstImage), RIP_ROP_COPY) == IMG_OK);
    }
    if (result != IMG_OK) return result;
    scope.advance();
  }
  return IMG_OK;
}

}  // namespace

int runChain(EFFECT_DATA* whole, IMGMAPPARAMS* effect, IMGPROGRESS* progress) {
  // The steps after the first read the images that the steps before them wrote, so the rectangles are paired and cut
  // to the images once, as each step would.
  EFFECT_DATA run = *whole;
  if (!fitRectangles(run)) return IMG_ERR_UNSUPPORTED;
  const IMG_MULTIEFFECT_PARAMS& chain = paramsOf<MULTIEFFECTPARAMS>(*effect).chain;
  std::vector<EffectHandle> steps;
  const Request request{effect->imageType, run.srcImage, run.srcBounds, run.dstImage, run.colorContext};
  if (const int result = prepareSteps(chain, request, steps); result != IMG_OK) return result;

  if (steps.empty()) return blitRun(run, RIP_ROP_COPY);
  if (steps.size() == 1) return IMGDoImageEx(&run, steps.front().get(), progress);
  // A later step would pass over a picture of another type, and report success.
  if (!isPreparedFor(*effect, RIPGetImageType(run.dstImage))) return IMG_ERR_UNSUPPORTED;
  return runSteps(run, steps, chain.lastFromSource == 1, progress);
}

IMGMAPPARAMS* prepareBorrowedChain(unsigned imageType, const IMG_MULTIEFFECT_PARAMS& chain) {
  return prepareChain(imageType, chain, false);
}

}  // namespace zeb

using namespace zeb;

IMGMAPPARAMS* IMGMultiEffectPrep(unsigned imageType, MULTIEFFECTNODE* head, int skip, void* hostValue,
                                 int lastFromSource, int hostWord) {
  return prepareChain(imageType, {head, skip, hostValue, lastFromSource, hostWord}, true);
}

int IMGMultiEffectAddEffect(IMG_MULTIEFFECT_PARAMS* chain, int effect, void* params) {
  auto* node = chain ? static_cast<MULTIEFFECTNODE*>(std::calloc(1, sizeof(MULTIEFFECTNODE))) : nullptr;
  if (!node) return 0;
  *node = {effect, nullptr, stepRecordSize(effect), params};
  MULTIEFFECTNODE* last = IMGMultiEffectGetLastEffect(chain);
  (last ? last->next : chain->head) = node;
  return 1;
}

void IMGMultiEffectDeleteEffect(IMG_MULTIEFFECT_PARAMS* chain, MULTIEFFECTNODE* node) {
  if (!chain || !node) return;
  MULTIEFFECTNODE** link = &chain->head;
  while (*link && *link != node) link = &(*link)->next;
  if (*link) *link = node->next;
  IMGDeleteEffectParams(node->effect, node->paramRecord);
  std::free(node);
}

void IMGMultiEffectDeleteAllEffects(IMG_MULTIEFFECT_PARAMS* chain) {
  while (chain && chain->head) IMGMultiEffectDeleteEffect(chain, chain->head);
}

MULTIEFFECTNODE* IMGMultiEffectGetLastEffect(IMG_MULTIEFFECT_PARAMS* chain) {
  MULTIEFFECTNODE* node = chain ? chain->head : nullptr;
  while (node && node->next) node = node->next;
  return node;
}

int IMGMultiEffectDuplicate(IMG_MULTIEFFECT_PARAMS* to, const IMG_MULTIEFFECT_PARAMS* from) {
  if (!to || !from) return 0;
  MULTIEFFECTPARAMS copy({}, true);  // Deletes the copies if they cannot all be made.
  for (const MULTIEFFECTNODE* node = from->head; node; node = node->next) {
    if (!IMGMultiEffectAddEffect(&copy.chain, node->effect, nullptr)) return 0;
    MULTIEFFECTNODE& twin = *IMGMultiEffectGetLastEffect(&copy.chain);
    if (!node->paramRecord || twin.paramSize == 0) continue;
    twin.paramRecord = IMGCreateEffectParams(node->effect);
    if (!twin.paramRecord) return 0;
    std::memcpy(twin.paramRecord, node->paramRecord, twin.paramSize);
  }
  if (copy.chain.head) to->head = std::exchange(copy.chain.head, nullptr);
  to->skip = from->skip;
  return 1;
}

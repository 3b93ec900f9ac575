/*
 * Prepares one effect that runs three others in a row, from a list of steps with their parameter
 * records.
 */
#include <zebplatform/support/handles.h>

#include "examples/catalog/catalog.h"

namespace catalog {
namespace {

// `Record` must be the type that belongs to `effect`, because the cast below checks nothing.
template <class Record>
void addStep(IMG_MULTIEFFECT_PARAMS& chain, IMG_EFFECT effect, const Record& values) {
  zeb::require(IMGMultiEffectAddEffect(&chain, effect, nullptr));
  void*& record = IMGMultiEffectGetLastEffect(&chain)->paramRecord;
  record = zeb::require(IMGCreateEffectParams(effect));
  *static_cast<Record*>(record) = values;
}

IMGMAPPARAMS* prepareTouchUp(Call& call) {
  IMG_MULTIEFFECT_PARAMS chain;
  // Deletes the steps if a later one throws or the Prep answers null; clearing the head after
  // success leaves it none to delete.
  const zeb::Handle<IMG_MULTIEFFECT_PARAMS, IMGMultiEffectDeleteAllEffects> unlessTakenOver(&chain);
  addStep(chain, IMG_EFFECT_SOFTEN, SoftenParams{100});
  addStep(chain, IMG_EFFECT_BCI, BCIParams{5, 35, 0});
  addStep(chain, IMG_EFFECT_SHARPEN, SharpenParams{60, 0, 0});
  IMGMAPPARAMS* effect = IMGMultiEffectPrep(call.type, chain.head, 0, nullptr, 0, 0);
  if (effect) chain.head = nullptr;
  return effect;
}

}  // namespace

Family chainFamily() { return {"Chains", {{.name = "chain_soften_contrast_sharpen", .prepare = prepareTouchUp}}}; }

}  // namespace catalog

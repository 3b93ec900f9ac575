// The prepared record and the base classes of its parameter objects.

#include "engine/prepared.h"

#include <algorithm>

using namespace zeb;

EFFECTPARAMS::~EFFECTPARAMS() = default;

void* STATIC_CUSTOM_EFFECTPARAMS::GetTable() { return data_; }

void* BUFFER_CUSTOM_EFFECTPARAMS::GetTable() { return bytes_.empty() ? nullptr : bytes_.data(); }

IMGMAPPARAMS::IMGMAPPARAMS(const IMGMAPPARAMS& shared) {
  *this = shared;
  srcBlock = srcAlphaBlock = nullptr;
  srcBlockSize = srcAlphaBlockSize = 0;
  ownsResources = false;
}

IMGMAPPARAMS::~IMGMAPPARAMS() {
  if (!ownsResources) return;
  std::free(srcBlock);
  std::free(srcAlphaBlock);
  for (void* table : {table1, table2, table3}) std::free(table);
  RIPDestroyImage(ownedImage);
  delete effectParams;
}

namespace zeb {

PreparedEffect::PreparedEffect(unsigned effectKind, unsigned type) {
  kind = effectKind;
  imageType = type;
  planes = RIPGetTrueNumPlanesFromType(type);
  auxFlag = 1;
  lastSrcRect = RIP_EMPTY_RECT;
}

namespace {

// What a record that a host put together is taken to be: it has only its kind to say what it is. Whatever the kind,
// its alpha worker is taken only where both images have alpha, as the header says; emboss's own, which serves a
// source's alpha alone too, says so in its Prep's traits.
EffectTraits traitsOfKind(unsigned kind) {
  constexpr uint32_t kOneBandKinds[] = {IMG_EFFECT_SMOOTH, IMG_EFFECT_DUST_SCRATCH, IMG_EFFECT_MAXIMUM,
                                        IMG_EFFECT_MEDIAN, IMG_EFFECT_MINIMUM};
  EffectTraits traits;
  if (std::ranges::count(kOneBandKinds, kind) > 0) traits.split = Split::kOneBand;
  return traits;
}

EffectTraits settled(EffectTraits traits, const IMGMAPPARAMS& effect) {
  const bool hasWholeImageFunction = effect.isChain == 1 || effect.imageProc || effect.imageAlphaProc;
  if (!traits.split) traits.split = hasWholeImageFunction ? Split::kOneBand : Split::kBands;
  if (!hasWholeImageFunction && effect.srcRectProc == IMGSourceRectIdentity && traits.reach == Reach::kSurroundings) {
    traits.reach = Reach::kOwnPixel;
  }
  if (effect.rowProc == refuseRows) traits.refusal = IMG_ERR_UNSUPPORTED;
  return traits;
}

}  // namespace

void settleTraits(PreparedEffect& effect) {
  effect.traits = settled(effect.traits, effect);
  effect.traitsAreDeclared = true;
  effect.declaredSlots = EffectSlots(effect);
}

void declareAnew(IMGMAPPARAMS& effect, const EffectTraits& traits) {
  auto* prepared = dynamic_cast<PreparedEffect*>(&effect);
  if (!prepared || !prepared->traitsAreDeclared) return;
  prepared->traits = traits;
  settleTraits(*prepared);
}

EffectTraits traitsOf(const IMGMAPPARAMS& effect) {
  // A worker that the host put in said nothing of what it does, whatever the one that it replaced said.
  const auto* prepared = dynamic_cast<const PreparedEffect*>(&effect);
  if (prepared && prepared->traitsAreDeclared && prepared->declaredSlots == EffectSlots(effect)) {
    return prepared->traits;
  }
  return settled(traitsOfKind(effect.kind), effect);
}

}  // namespace zeb

IMGMAPPARAMS* IMGCreateMapParams(unsigned kind, unsigned imageType) {
  return new (std::nothrow) PreparedEffect(kind, imageType);
}

void IMGDeleteParams(IMGMAPPARAMS* effect) { delete effect; }

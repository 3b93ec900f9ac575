// The prepared record and the base classes of its parameter objects.

#include "engine/prepared.h"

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

int refuseRows(uint8_t*, int, const uint8_t*, int, EFFECT_DATA*, IMGPROGRESS*, IMGMAPPARAMS*) {
  return IMG_ERR_UNSUPPORTED;
}

EffectTraits traitsOf(const IMGMAPPARAMS& effect) {
  const auto* prepared = dynamic_cast<const PreparedEffect*>(&effect);
  EffectTraits traits = prepared ? prepared->traits : EffectTraits{};
  if (!effect.imageProc && effect.srcRectProc == IMGSourceRectIdentity && traits.reach == Reach::kSurroundings) {
    traits.reach = Reach::kOwnPixel;
  }
  if (effect.rowProc == refuseRows) traits.refusal = IMG_ERR_UNSUPPORTED;
  return traits;
}

}  // namespace zeb

IMGMAPPARAMS* IMGCreateMapParams(unsigned kind, unsigned imageType) {
  return new (std::nothrow) PreparedEffect(kind, imageType);
}

void IMGDeleteParams(IMGMAPPARAMS* effect) { delete effect; }

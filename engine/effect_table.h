// The table of the effects that have a number.
#pragma once

#include <zebimg/effects/engine.h>
#include <zebimg/effects/numbers.h>

namespace zeb {

/// What a numbered effect is prepared for.
struct Request {
  unsigned type;
  _RIMAGE* source;  ///< May be null.
  tagRECT bounds;
  _RIMAGE* destination;  ///< May be null.
  const ColorSystem::ColorContext& context;
};

enum EffectFlag : unsigned {
  kPlain = 0,
  kOnPalette = 1,  ///< For a paletted source it is prepared for RGB, and runs on the palette.
  kChainStep = 2,
};

struct NumberedEffect {
  bool has(EffectFlag flag) const { return (flags & flag) != 0; }

  IMG_EFFECT number;
  unsigned flags;
  int recordSize;
  void* (*createRecord)();
  void (*deleteRecord)(void* record);
  /// Null when the Prep refuses or fails.
  IMGMAPPARAMS* (*prepare)(void* record, const Request& request);
  /// Copies what a run has left in the prepared record into the host's. Null for most effects.
  void (*handBack)(void* record, const IMGMAPPARAMS& prepared) = nullptr;
};

/// Null for a number that is not served.
const NumberedEffect* findNumberedEffect(int number);

}  // namespace zeb

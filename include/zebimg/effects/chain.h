// Chains: several effects one after another over the same rectangle.
//
// These can be steps: HSL extended, brightness-contrast-intensity, the user kernel, jaggy despeckle, smooth, soften,
// add noise, remove noise and sharpen. A chain with any other step, a step without a record, or a step that does not
// serve the image type ends with `IMG_ERR_UNSUPPORTED` before anything is written.
//
// The steps take turns in writing the destination and a white image of its size without alpha, so that the last step
// writes the destination: with an odd number of steps the first one does, with an even number the white image. Kept
// for compatibility: near the edge of a partial rectangle a later step sees that white. A cancelled chain leaves the
// unfinished picture of the step that was running. Where that step was writing the destination, the pixels it had not
// come to keep what the destination held before it: the picture of the step two before it, or the old pixels where
// there is none. Where it was writing the white image, that image's rectangle is copied into the destination,
// white where the step had not come. A chain on a paletted image works on its index bytes as if they were grey levels,
// never on its palette.
#pragma once

#include <zebimg/effects/engine.h>

/// One step.
struct MULTIEFFECTNODE {
  int32_t effect;  ///< An `IMG_EFFECT`.
  MULTIEFFECTNODE* next;
  int32_t paramSize;  ///< The record's bytes; 0 for an effect that cannot be a step.
  void* paramRecord;  ///< From `IMGCreateEffectParams`; the node owns it.
};

/// A list of steps, and the record of `IMG_EFFECT_CHAIN`. Run by number, the nodes stay the host's.
struct IMG_MULTIEFFECT_PARAMS {
  MULTIEFFECTNODE* head = nullptr;
  int32_t skip = 0;            ///< Leading nodes to pass over. With no step left, the source area is copied.
  void* hostValue = nullptr;   ///< Kept for the host, never read.
  int32_t lastFromSource = 0;  ///< 1 makes the last step read the run's source, not its predecessor's picture.
  int32_t hostWord = 0;        ///< Kept for the host, never read.
};

/// Prepares a chain, which takes over the nodes and deletes them with itself. If it answers null, they are untouched.
ZEB_API IMGMAPPARAMS* IMGMultiEffectPrep(unsigned imageType, MULTIEFFECTNODE* head, int skip, void* hostValue,
                                         int lastFromSource, int hostWord);

/// Appends a step, which owns `params` from then on. Answers 0 when memory runs out; `params` then stays the caller's.
ZEB_API int IMGMultiEffectAddEffect(IMG_MULTIEFFECT_PARAMS* chain, int effect, void* params);

/// Deletes a node with its record, and takes it out of the list if it is in it.
ZEB_API void IMGMultiEffectDeleteEffect(IMG_MULTIEFFECT_PARAMS* chain, MULTIEFFECTNODE* node);

/// Deletes every node and leaves the list empty.
ZEB_API void IMGMultiEffectDeleteAllEffects(IMG_MULTIEFFECT_PARAMS* chain);

/// The last node, or null.
ZEB_API MULTIEFFECTNODE* IMGMultiEffectGetLastEffect(IMG_MULTIEFFECT_PARAMS* chain);

/// Gives `to`, whose list should be empty, copies of the nodes of `from`, and its `skip`.
/// Answers 0, with `to` unchanged, when memory runs out.
ZEB_API int IMGMultiEffectDuplicate(IMG_MULTIEFFECT_PARAMS* to, const IMG_MULTIEFFECT_PARAMS* from);

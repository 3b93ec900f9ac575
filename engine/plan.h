// What a run will do, settled before it writes a byte.
#pragma once

#include <zebimg/effects/engine.h>

#include <optional>

#include "engine/pieces.h"
#include "engine/prepared.h"

namespace zeb {

class BandCopy;

/// Does one piece of a run, or the whole of a run that is not split, with the copy of the record that the thread holds.
using BandRunner = int (*)(const EFFECT_DATA& band, BandCopy& copy, IMGPROGRESS* progress);

struct RunPlan {
  /// Set when the run ends here, with this answer and nothing written.
  std::optional<int> answer;
  /// The whole-image function that does the work; null when the row workers do.
  IMGIMAGEPROC imageProc = nullptr;
  /// Whether the source is to be read from a copy of `copied`, since the run writes what it still has to read.
  bool copiesSource = false;
  tagRECT copied = RIP_EMPTY_RECT;
  BandRunner runner = nullptr;
  /// The effect's traits as they hold for this run: those that the route or the images rule out are cleared.
  EffectTraits traits;
  Pieces pieces;
};

}  // namespace zeb

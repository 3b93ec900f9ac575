// What a run will do, settled before it writes a byte.
#pragma once

#include <zebimg/effects/engine.h>

#include <optional>

namespace zeb {

struct RunPlan;

/// Does one band of a run, or the whole of a run that is not split. `effect` is the band's own copy of the record
/// when the run is split.
using BandRunner = int (*)(const EFFECT_DATA& band, const RunPlan& plan, IMGMAPPARAMS& effect, IMGPROGRESS* progress);

struct RunPlan {
  /// Set when the run ends here, with this answer and nothing written.
  std::optional<int> answer;
  /// The whole-image function that does the work; null when the row workers do.
  IMGIMAGEPROC imageProc = nullptr;
  /// Whether the source is to be read from a copy of `copied`, since the run writes what it still has to read.
  bool copiesSource = false;
  tagRECT copied = RIP_EMPTY_RECT;
  BandRunner runner = nullptr;
  /// Whether each group takes the row worker with alpha whenever the source has alpha.
  bool alphaFromSource = false;
  int bands = 1;
  /// What the raster library advised for the split, to be handed back to it for each band.
  int maxBands = 0;
  int bandHint = 0;
};

}  // namespace zeb

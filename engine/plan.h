// What a run will do, settled before it writes a byte.
#pragma once

#include <zebimg/effects/engine.h>

#include <optional>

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
  /// Whether the row worker is handed a tiled source image rather than a block of it.
  bool readsSourceTiles = false;
  /// Whether each group takes the row worker with alpha whenever the source has alpha.
  bool alphaFromSource = false;
  /// Whether the row worker sets every pixel of each group that it is given.
  bool setsEveryPixel = false;
  /// How many pieces the run is cut into: `bands / (cuts * strips)` bands, each cut across into `cuts` pieces on the
  /// tile grid, and each of those into `strips` runs of rows.
  int bands = 1;
  int cuts = 1;
  int strips = 1;
  /// What the raster library advised for the split into bands, to be handed back to it for each band.
  int maxBands = 0;
  int bandHint = 0;
};

}  // namespace zeb

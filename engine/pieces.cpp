// Parts of a picture cost very unequally in some effects, such as a radial blur, whose outer pixels take more samples
// than those near its centre, or a filter on a page of text. One band for each processor would leave most of them idle
// while the costliest band ends, so a run whose bytes do not depend on the split is cut into several pieces for each
// processor, and each thread takes the next piece as soon as it has done one. The pieces are cut on the tile grid, and
// where that has too few tiles, into runs of rows within the tiles if the effect allows it. Every cut shares its tiles
// or rows out as evenly as they go.

#include "engine/pieces.h"

#include <zebplatform/support/shares.h>

#include <algorithm>

namespace zeb {
namespace {

constexpr int kFewestRowsInStrip = 16;

}  // namespace

Pieces::Pieces(const EFFECT_DATA& run, const EffectTraits& traits) : rect_(run.dstRect), image_(run.dstImage) {
  if (traits.split != Split::kBands || RIPIsRRectEmpty(rect_)) return;
  const int cpuCount = MTGetCPUCount();
  maxBands_ = RIPGetMaxBands(&bandHint_, cpuCount, rect_, image_);
  bands_ = std::max(1, std::min(cpuCount, maxBands_));
  // Add noise and scatter draw one sequence of chance for each band, so their bands stay as they are.
  if (traits.dependsOnSplit || bands_ == 1) return;

  const int pieces = kPiecesPerProcessor * cpuCount;
  bands_ = std::min(pieces, maxBands_);
  const int cuts = (pieces + bands_ - 1) / bands_;
  int hint = 0;
  cuts_ = std::min(cuts, RIPGetMaxBands(&hint, cuts, bandOf(0), image_));

  if (!traits.cutsWithinTiles) return;
  const int strips = (pieces + count() - 1) / count();
  strips_ = std::clamp((*this)[0].height() / kFewestRowsInStrip, 1, strips);
}

tagRECT Pieces::bandOf(int index) const {
  tagRECT band;
  RIPGetBand(index, bands_, maxBands_, bandHint_, band, rect_, image_);
  return band;
}

tagRECT Pieces::operator[](int index) const {
  const int strip = index % strips_, cut = index / strips_ % cuts_;
  const tagRECT band = bandOf(index / strips_ / cuts_);
  tagRECT piece = band;
  if (cuts_ > 1) {
    // A band that holds fewer tiles than the first in that direction leaves its last pieces empty.
    int hint = 0;
    const int most = RIPGetMaxBands(&hint, cuts_, band, image_);
    RIPGetBand(cut, cuts_, most, hint, piece, band, image_);
  }
  if (strips_ > 1 && !RIPIsRRectEmpty(piece)) {
    const int64_t rows = piece.height();
    const int bottom = piece.bottom;
    piece.bottom = static_cast<int>(bottom + rows * strip / strips_);
    piece.top = static_cast<int>(bottom + rows * (strip + 1) / strips_ - 1);
  }
  return piece;
}

}  // namespace zeb

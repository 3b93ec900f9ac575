// Work on parts of an image that do not touch one another, shared out among the processors.
#pragma once

#include <zebplatform/support/guard.h>
#include <zebplatform/support/shares.h>

#include <type_traits>

#include "platform/raster/image.h"

namespace zeb {

/// Calls `work(from, to)` for the `Shares` of the numbers `first` to `last`, at once on the task runner; none has fewer
/// than `grain` numbers. Throws if any share did.
template <class Work>
void forEachShare(int first, int last, int grain, Work&& work) {
  struct Job {
    Shares shares;
    std::remove_reference_t<Work>* work;
  };
  if (last < first) return;
  Job job{Shares(first, last, grain), &work};
  if (job.shares.count() == 1) return work(first, last);

  const MTTASKFN share = [](const MTTASKFNDATA* task) {
    const Job& own = *static_cast<const Job*>(task->taskData);
    const auto [from, to] = own.shares[task->taskIndex];
    (*own.work)(from, to);
    return static_cast<int>(MT_DONE);
  };
  require(MTRunTasks(job.shares.count(), share, &job, nullptr, 0, nullptr, 0) == MT_DONE);
}

/// Calls `work(tile, part, index)` as `forEachTile` does, with the tiles shared out one by one rather than by rows of
/// them, of which a picture has too few to keep every processor busy. `index` counts the tiles under `rect` from the
/// bottom left, row by row.
template <class Work>
void forEachTileAtOnce(const _RIMAGE& image, const tagRECT& rect, Work&& work) {
  const tagRECT grid = tilesUnder(rect);
  const int columns = grid.width();
  forEachShare(0, columns * grid.height() - 1, 1, [&](int first, int last) {
    for (int i = first; i <= last; ++i) {
      RIPTILE& tile = image.tileRows[grid.bottom + i / columns][grid.left + i % columns];
      work(tile, RIPIntersectRRect(tile.rect(), rect), i);
    }
  });
}

}  // namespace zeb

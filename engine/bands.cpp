// The band path: the destination rectangle is cut into bands for the task runner, each band is walked tile group by
// tile group, and a row worker computes each group from the source block that the effect names for it.

#include "engine/bands.h"

#include <zebplatform/random.h>
#include <zebplatform/support/fresh_tiles.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/destination_walk.h"
#include "engine/plan.h"
#include "engine/prepared.h"
#include "engine/task_results.h"
#include "engine/tile_reader.h"

namespace zeb {
namespace {

tagRECT blockFor(const tagRECT& wanted, const EFFECT_DATA& run, IMGMAPPARAMS& effect) {
  tagRECT block = RIP_EMPTY_RECT;
  effect.srcRectProc(&wanted, &run.srcBounds, &block, &effect);
  return RIPIntersectRRect(block, RIPGetImageRect(run.srcImage));
}

}  // namespace

// A thread's own copy of the prepared record for the pieces of a run that it takes in turn, and its access to the
// source.
class BandCopy final : public IMGMAPPARAMS {
 public:
  BandCopy(IMGMAPPARAMS& effect, const RunPlan& runPlan, _RIMAGE* source)
      : IMGMAPPARAMS(effect), plan(runPlan), shared(effect), source_(source), reader_(source) {}
  ~BandCopy() override {
    std::free(srcBlock);
    std::free(srcAlphaBlock);
  }

  // The block is read where it lies if that is one piece of memory, and copied together otherwise.
  ConstBlock fetch(const tagRECT& rect) {
    const int pixelBytes = pixelBytesOf(source_);
    if (RIPIsSingleTileImage(source_)) {
      return {RIPGetImageDataPtr(source_, rect.left, rect.bottom), RIPGetBytesPerLine(source_), rect, pixelBytes};
    }
    // Locking a tile of one colour would give it memory for good.
    const RIPTILE* tile = IMGGetTileAtPixel(source_, rect.left, rect.bottom);
    if (CLR_COLORSPEC color; tile->rect().contains(rect) && !RIPGetTileColor(tile, color)) {
      return reader_.tileAt(rect.left, rect.bottom).part(rect);
    }
    const Block block = scratch(srcBlock, srcBlockSize, rect, pixelBytes);
    readBlock(source_, block);
    lastSrcRect = rect;
    return block;
  }

  ConstBlock fetchAlpha(const tagRECT& rect) {
    const Block block = scratch(srcAlphaBlock, srcAlphaBlockSize, rect, 1);
    readAlpha(source_, block);
    return block;
  }

  const RunPlan& plan;
  /// The record that the copy was made from.
  IMGMAPPARAMS& shared;

 private:
  static Block scratch(uint8_t*& buffer, int32_t& capacity, const tagRECT& rect, int pixelBytes) {
    const int64_t stride = paddedStride(int64_t{rect.width()} * pixelBytes);
    const int64_t size = stride * rect.height();
    if (size > capacity) {
      require(size <= INT32_MAX);
      std::free(std::exchange(buffer, nullptr));
      capacity = 0;
      buffer = static_cast<uint8_t*>(require(std::calloc(size, 1)));
      capacity = static_cast<int32_t>(size);
    }
    return {buffer, static_cast<int>(stride), rect, pixelBytes};
  }

  _RIMAGE* source_;
  TileReader reader_;
};

namespace {

// Computes one group, given in source coordinates. `dstAlpha` may be null.
int IMGDoTile(const Block& dst, const Block& dstAlpha, const EFFECT_DATA& band, BandCopy& effect,
              IMGPROGRESS* progress) {
  const bool withAlpha = dstAlpha || effect.plan.traits.alphaFromSource;
  if (withAlpha ? !effect.rowAlphaProc : !effect.rowProc) return IMG_ERR_UNSUPPORTED;

  EFFECT_DATA group = band;
  group.srcImage = group.dstImage = nullptr;
  group.dstRect = dst.rect;
  group.srcRect = blockFor(dst.rect, band, effect);
  if (!group.srcRect.contains(dst.rect)) return IMG_ERR_UNSUPPORTED;

  // Only an effect that reads nothing but the pixel itself is left without a copy of the source in place.
  const bool isOwnSource = band.srcImage == band.dstImage;
  if (effect.plan.traits.readsSourceTiles && !withAlpha && !isOwnSource && !RIPIsSingleTileImage(band.srcImage)) {
    group.srcImage = band.srcImage;
    return effect.rowProc(dst.data, dst.stride, nullptr, 0, &group, progress, &effect);
  }
  const ConstBlock src = isOwnSource ? ConstBlock(dst) : effect.fetch(group.srcRect);
  if (!withAlpha) return effect.rowProc(dst.data, dst.stride, src.data, src.stride, &group, progress, &effect);

  const ConstBlock srcAlpha = isOwnSource ? ConstBlock(dstAlpha) : effect.fetchAlpha(group.srcRect);
  return effect.rowAlphaProc(dst.data, dst.stride, src.data, src.stride, dstAlpha.data, dstAlpha.stride, srcAlpha.data,
                             srcAlpha.stride, &group, progress, &effect);
}

int doBand(const EFFECT_DATA& band, BandCopy& copy, bool withAlpha, IMGPROGRESS* progress) {
  return walkDestination(
      band, withAlpha, progress,
      [&](const Block& color, const Block& alpha) { return IMGDoTile(color, alpha, band, copy, progress); },
      copy.plan.traits.setsEveryPixel);
}

// Passes a tile's one colour through the effect as a single pixel.
int recolorTile(RIPTILE& tile, CLR_COLORSPEC color, const EFFECT_DATA& band, BandCopy& effect, IMGPROGRESS* progress) {
  alignas(uint64_t) uint8_t pixel[8] = {};
  if (!RIPGetPixelFromColorSpec(color, tile.pixelFormat, pixel)) return IMG_ERR_FAILED;
  const Block block{pixel, tile.bytesPerLine, {0, 0, 0, 0}, pixelBytesOf(band.dstImage)};
  if (const int result = IMGDoTile(block, {}, band, effect, progress); result != IMG_OK) return result;
  const bool isStored = RIPSetColorSpecFromPixelEx(color, pixel, tile.pixelFormat) && RIPSetTileColor(&tile, color);
  return isStored ? IMG_OK : IMG_ERR_FAILED;
}

}  // namespace

int IMGDoBandTiles(const EFFECT_DATA& band, BandCopy& copy, IMGPROGRESS* progress) {
  return doBand(band, copy, false, progress);
}

int IMGDoBandTilesAlpha(const EFFECT_DATA& band, BandCopy& copy, IMGPROGRESS* progress) {
  return doBand(band, copy, true, progress);
}

int IMGDoBandTilesInPlace(const EFFECT_DATA& band, BandCopy& copy, IMGPROGRESS* progress) {
  TileWalk walk(band.dstImage, band.dstRect, RIP_WALK_WRITE_OR_COLOR);
  return forEachGroup(walk, progress, [&](const Block& group) {
    CLR_COLORSPEC color;
    return RIPGetTileColor(walk.tile(), color) ? recolorTile(*walk.tile(), color, band, copy, progress)
                                               : IMGDoTile(group, {}, band, copy, progress);
  });
}

int runWholeImage(const EFFECT_DATA& band, BandCopy& copy, IMGPROGRESS* progress) {
  EFFECT_DATA own = band;
  return copy.plan.imageProc(&own, copy.plan.pieces.count() <= 1 ? &copy.shared : &copy, progress);
}

namespace {

// The copies of the record that the threads of a split run have made. A piece takes one that no other is using, and
// gives it back when it is done, so that the scratch blocks grow once for each thread rather than once for each piece.
class BandCopies {
 public:
  BandCopies(IMGMAPPARAMS& effect, const RunPlan& plan, _RIMAGE* source)
      : effect_(effect), plan_(plan), source_(source) {}

  std::unique_ptr<BandCopy> take() {
    const std::lock_guard lock(mutex_);
    if (idle_.empty()) return std::make_unique<BandCopy>(effect_, plan_, source_);
    std::unique_ptr<BandCopy> copy = std::move(idle_.back());
    idle_.pop_back();
    return copy;
  }

  void giveBack(std::unique_ptr<BandCopy> copy) {
    const std::lock_guard lock(mutex_);
    idle_.push_back(std::move(copy));
  }

 private:
  IMGMAPPARAMS& effect_;
  const RunPlan& plan_;
  _RIMAGE* source_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<BandCopy>> idle_;
};

struct IMGBANDJOB {
  BandCopies& copies;
  const EFFECT_DATA& run;
  const IMGPROGRESS* progress;
  const RunPlan& plan;
};

int IMGBandTask(const MTTASKFNDATA* task) {
  const auto& job = *static_cast<const IMGBANDJOB*>(task->taskData);
  const EFFECT_DATA& run = job.run;
  MTRandomState() = task->taskIndex + 1;

  EFFECT_DATA band = run;
  band.dstRect = job.plan.pieces[task->taskIndex];
  if (RIPIsRRectEmpty(band.dstRect)) return MT_DONE;
  band.srcRect =
      RIPOffsetRRect(band.dstRect, run.srcRect.left - run.dstRect.left, run.srcRect.bottom - run.dstRect.bottom);

  IMGPROGRESS progress{task->progressCallback, task->progressUserData, job.progress ? job.progress->ticks : 0};
  const int result = guard<int>(IMG_ERR_MEMORY, [&] {
    std::unique_ptr<BandCopy> copy = job.copies.take();
    const int answer = job.plan.runner(band, *copy, job.progress ? &progress : nullptr);
    job.copies.giveBack(std::move(copy));
    return answer;
  });
  if (result != IMG_OK) MTAbortTasks(task);
  return taskResultOf(result);
}

}  // namespace

tagRECT sourceReadByBands(const EFFECT_DATA& run, IMGMAPPARAMS& effect) { return blockFor(run.srcRect, run, effect); }

int runPlanned(const EFFECT_DATA& run, const RunPlan& plan, IMGMAPPARAMS& effect, IMGPROGRESS* progress) {
  // Fresh tiles get their memory on every processor rather than one group at a time, and show their colour until the
  // walks have set them whole; those that a run that stops has not are their colour again.
  std::optional<FreshTiles> fresh;
  if (plan.traits.setsEveryPixel) fresh.emplace(run.dstImage, run.dstRect);
  if (plan.pieces.count() <= 1) {
    BandCopy copy(effect, plan, run.srcImage);
    return plan.runner(run, copy, progress);
  }
  BandCopies copies(effect, plan, run.srcImage);
  IMGBANDJOB job{copies, run, progress, plan};
  return runResultOf(MTRunTasks(plan.pieces.count(), IMGBandTask, &job, progress ? progress->callback : nullptr,
                                progress ? progress->userData : 0, nullptr, 0));
}

}  // namespace zeb

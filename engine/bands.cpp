// The band path: the destination rectangle is cut into bands for the task runner, each band is walked tile group by
// tile group, and a row worker computes each group from the source block that the effect names for it.

#include "engine/bands.h"

#include <zebplatform/random.h>

#include <algorithm>
#include <cstdlib>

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

// One band's own copy of the prepared record, and its access to the source.
class BandCopy final : public IMGMAPPARAMS {
 public:
  BandCopy(const IMGMAPPARAMS& effect, const RunPlan& runPlan, _RIMAGE* source)
      : IMGMAPPARAMS(effect), plan(runPlan), source_(source), reader_(source) {}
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

// Computes one group, given in source coordinates. `dstAlpha` may be null.
int IMGDoTile(const Block& dst, const Block& dstAlpha, const EFFECT_DATA& band, BandCopy& effect,
              IMGPROGRESS* progress) {
  const bool withAlpha = dstAlpha || effect.plan.alphaFromSource;
  if (withAlpha ? !effect.rowAlphaProc : !effect.rowProc) return IMG_ERR_UNSUPPORTED;

  EFFECT_DATA group = band;
  group.srcImage = group.dstImage = nullptr;
  group.dstRect = dst.rect;
  group.srcRect = blockFor(dst.rect, band, effect);
  if (!group.srcRect.contains(dst.rect)) return IMG_ERR_UNSUPPORTED;

  // Only an effect that reads nothing but the pixel itself is left without a copy of the source in place.
  const bool isOwnSource = band.srcImage == band.dstImage;
  const ConstBlock src = isOwnSource ? ConstBlock(dst) : effect.fetch(group.srcRect);
  if (!withAlpha) return effect.rowProc(dst.data, dst.stride, src.data, src.stride, &group, progress, &effect);

  const ConstBlock srcAlpha = isOwnSource ? ConstBlock(dstAlpha) : effect.fetchAlpha(group.srcRect);
  return effect.rowAlphaProc(dst.data, dst.stride, src.data, src.stride, dstAlpha.data, dstAlpha.stride, srcAlpha.data,
                             srcAlpha.stride, &group, progress, &effect);
}

int doBand(const EFFECT_DATA& band, const RunPlan& plan, IMGMAPPARAMS& effect, bool withAlpha, IMGPROGRESS* progress) {
  BandCopy copy(effect, plan, band.srcImage);
  return walkDestination(band, withAlpha, progress, [&](const Block& color, const Block& alpha) {
    return IMGDoTile(color, alpha, band, copy, progress);
  });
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

int IMGDoBandTiles(const EFFECT_DATA& band, const RunPlan& plan, IMGMAPPARAMS& effect, IMGPROGRESS* progress) {
  return doBand(band, plan, effect, false, progress);
}

int IMGDoBandTilesAlpha(const EFFECT_DATA& band, const RunPlan& plan, IMGMAPPARAMS& effect, IMGPROGRESS* progress) {
  return doBand(band, plan, effect, true, progress);
}

int IMGDoBandTilesInPlace(const EFFECT_DATA& band, const RunPlan& plan, IMGMAPPARAMS& effect, IMGPROGRESS* progress) {
  BandCopy copy(effect, plan, band.srcImage);
  TileWalk walk(band.dstImage, band.dstRect, RIP_WALK_WRITE_OR_COLOR);
  return forEachGroup(walk, progress, [&](const Block& group) {
    CLR_COLORSPEC color;
    return RIPGetTileColor(walk.tile(), color) ? recolorTile(*walk.tile(), color, band, copy, progress)
                                               : IMGDoTile(group, {}, band, copy, progress);
  });
}

int runWholeImage(const EFFECT_DATA& band, const RunPlan& plan, IMGMAPPARAMS& effect, IMGPROGRESS* progress) {
  EFFECT_DATA own = band;
  if (plan.bands <= 1) return plan.imageProc(&own, &effect, progress);
  BandCopy copy(effect, plan, band.srcImage);
  return plan.imageProc(&own, &copy, progress);
}

namespace {

struct IMGBANDJOB {
  IMGMAPPARAMS* params;
  const EFFECT_DATA* run;
  const IMGPROGRESS* progress;
  const RunPlan* plan;
};

int IMGBandTask(const MTTASKFNDATA* task) {
  const auto& job = *static_cast<const IMGBANDJOB*>(task->taskData);
  const EFFECT_DATA& run = *job.run;
  MTRandomState() = task->taskIndex + 1;

  EFFECT_DATA band = run;
  const RunPlan& plan = *job.plan;
  RIPGetBand(task->taskIndex, task->taskCount, plan.maxBands, plan.bandHint, band.dstRect, run.dstRect, run.dstImage);
  band.srcRect =
      RIPOffsetRRect(band.dstRect, run.srcRect.left - run.dstRect.left, run.srcRect.bottom - run.dstRect.bottom);

  IMGPROGRESS progress{task->progressCallback, task->progressUserData, job.progress ? job.progress->ticks : 0};
  const int result = guard<int>(
      IMG_ERR_MEMORY, [&] { return plan.runner(band, plan, *job.params, job.progress ? &progress : nullptr); });
  if (result != IMG_OK) MTAbortTasks(task);
  return taskResultOf(result);
}

}  // namespace

tagRECT sourceReadByBands(const EFFECT_DATA& run, IMGMAPPARAMS& effect) { return blockFor(run.srcRect, run, effect); }

int runPlanned(const EFFECT_DATA& run, const RunPlan& plan, IMGMAPPARAMS& effect, IMGPROGRESS* progress) {
  if (plan.bands <= 1) return plan.runner(run, plan, effect, progress);
  IMGBANDJOB job{&effect, &run, progress, &plan};
  return runResultOf(MTRunTasks(plan.bands, IMGBandTask, &job, progress ? progress->callback : nullptr,
                                progress ? progress->userData : 0, nullptr, 0));
}

}  // namespace zeb

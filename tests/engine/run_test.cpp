// The engine as a worker sees it.

#include <zebplatform/random.h>

#include <algorithm>
#include <mutex>
#include <set>

#include "tests/support/picture.h"

namespace test {
namespace {

// What a probe's worker is shown of one call. The band is a reference to the engine's own data, so
// a test copies the rectangles it wants to keep.
struct Visit {
  uint8_t* dst;
  const uint8_t* src;
  const EFFECT_DATA& band;
};

using Worker = std::function<int(const Visit&)>;

// An effect for grey images whose row worker is a function of the test's.
IMGMAPPARAMS* probe(Worker& worker, int margin = 0, unsigned kind = IMG_EFFECT_NONE) {
  IMGMAPPARAMS* effect = IMGCreateMapParams(kind, R_IMG_GRAY);
  // The record carries only the address of the worker, which must therefore outlive every run of
  // the effect.
  effect->effectParams = new STATIC_CUSTOM_EFFECTPARAMS(&worker);
  effect->effectWords[IMG_MARGIN_WORD] = margin;
  effect->srcRectProc = margin ? IMGSourceRectWithMargin : IMGSourceRectIdentity;
  // This lambda captures nothing, so it finds the test's function through the record that is
  // handed to it.
  effect->rowProc = [](uint8_t* dst, int, const uint8_t* src, int, EFFECT_DATA* band, IMGPROGRESS*,
                       IMGMAPPARAMS* self) {
    return (*static_cast<Worker*>(static_cast<CUSTOM_EFFECTPARAMS*>(self->effectParams)->GetTable()))(
        {dst, src, *band});
  };
  return effect;
}

TEST(Run, HandsOverEachGroupInSourceCoordinatesWithItsBlock) {
  const CpuCount cpus(1);
  const Picture picture = noise(R_IMG_GRAY, 100, 50);
  const ImageHandle source = imageOf(picture), destination = zeb::makeImage(R_IMG_GRAY, 300, 50);
  std::vector<tagRECT> seen;
  Worker worker = [&](const Visit& visit) {
    // The band that a worker gets names no images; it has to work from the two pointers and the
    // rectangles.
    EXPECT_TRUE(!visit.band.srcImage && !visit.band.dstImage);
    // The source pointer stands at the lower left pixel of the block, margin included.
    EXPECT_EQ(*visit.src, picture.at(visit.band.srcRect.left, visit.band.srcRect.bottom));
    seen.insert(seen.end(), {visit.band.dstRect, visit.band.srcRect});
    return IMG_OK;
  };
  EFFECT_DATA run = wholeRun(source.get(), destination.get());
  run.srcRect = {10, 20, 30, 10};
  run.srcBounds = {9, 21, 99, 0};
  run.dstRect = {250, 10, 270, 0};
  EXPECT_EQ(IMGDoImageEx(&run, Effect(probe(worker, 2)).get(), nullptr), IMG_OK);
  // Column 250 of the destination is column 10 of the source, so the tile edge at 256 falls at
  // source column 16 and splits the run into 10 to 15 and 16 to 30. The margin of 2 widens the
  // first block to 8 to 17 and 22 to 8, which the bounds cut to 9 on the left and 21 at the top.
  // Each destination rectangle is followed by its source block.
  EXPECT_EQ(seen, (std::vector<tagRECT>{{10, 20, 15, 10}, {9, 21, 17, 8}, {16, 20, 30, 10}, {14, 21, 32, 8}}));
}

TEST(Run, SharesOutEachGroupOnceOnAnyProcessorCount) {
  const ImageHandle source = zeb::makeImage(R_IMG_GRAY, 1300, 1100),
                    destination = zeb::makeImage(R_IMG_GRAY, 1300, 1100);
  const auto groupsOn = [&](int cpuCount) {
    const CpuCount cpus(cpuCount);
    // With more than one processor the worker runs on several threads at once, and they share this
    // vector.
    std::mutex mutex;
    std::vector<tagRECT> seen;
    Worker worker = [&](const Visit& visit) {
      const std::lock_guard lock(mutex);
      seen.push_back(visit.band.dstRect);
      return IMG_OK;
    };
    EFFECT_DATA run = wholeRun(source.get(), destination.get());
    run.srcRect = run.dstRect = {100, 1000, 1250, 30};
    EXPECT_EQ(IMGDoImageEx(&run, Effect(probe(worker)).get(), nullptr), IMG_OK);
    // Threads finish in no fixed order. The groups do not overlap, so bottom and left together
    // give each a place of its own.
    std::ranges::sort(seen, {}, [](const tagRECT& r) { return std::pair{r.bottom, r.left}; });
    return seen;
  };
  const std::vector<tagRECT> groups = groupsOn(1);
  // Columns 100 to 1250 touch five tiles of 256, and rows 30 to 1000 touch four.
  EXPECT_EQ(groups.size(), 5u * 4u);
  for (const int cpuCount : {2, 3, 8, 15}) EXPECT_EQ(groupsOn(cpuCount), groups) << cpuCount << " processors";
}

TEST(Run, InPlaceTakesAWholeTileOfOneColorAsOnePixel) {
  const CpuCount cpus(1);
  const ImageHandle image = zeb::makeImage(R_IMG_GRAY, 512, 4);
  std::vector<tagRECT> seen;
  Worker worker = [&](const Visit& visit) {
    seen.push_back(visit.band.dstRect);
    *visit.dst = *visit.src + 9;
    return IMG_OK;
  };
  EFFECT_DATA run = wholeRun(image.get(), image.get());
  // Column 511 stays outside the run, so the second tile is not covered whole and must be visited
  // at its full extent, although it has one color too.
  run.srcRect.right = run.dstRect.right = 510;
  const Effect effect(probe(worker));
  EXPECT_EQ(IMGDoImageEx(&run, effect.get(), nullptr), IMG_OK);
  EXPECT_EQ(effect->inPlace, 1u);
  // The worker sets just the first pixel it is given. In the first tile that pixel stands for all
  // 256 columns, which turn to 9; in the second it is only the pixel at 256, 0.
  EXPECT_EQ(seen, (std::vector<tagRECT>{{0, 0, 0, 0}, {256, 3, 510, 0}}));
  EXPECT_TRUE(samePixels(pictureOf(image.get()), computed(R_IMG_GRAY, 512, 4, [](int x, int y, int) {
                           return x < 256 || (x == 256 && y == 0) ? 9 : 0;
                         })));
}

TEST(Run, SeedsEachBandAndKeepsSomeKindsOnTheCallingThread) {
  const CpuCount cpus(3);
  // The 768 rows make three rows of tiles, one for each of the three processors.
  const ImageHandle source = zeb::makeImage(R_IMG_GRAY, 9, 768), destination = zeb::makeImage(R_IMG_GRAY, 9, 768);
  std::mutex mutex;
  std::set<uint32_t> seeds;
  Worker worker = [&](const Visit&) {
    const std::lock_guard lock(mutex);
    seeds.insert(MTRandomState());
    return IMG_OK;
  };
  // A run of this kind is not split, so the only seed seen is that of the first band.
  runEffect(probe(worker, 0, IMG_EFFECT_MEDIAN), source.get(), destination.get());
  EXPECT_EQ(seeds, (std::set<uint32_t>{1}));
  runEffect(probe(worker), source.get(), destination.get());
  EXPECT_EQ(seeds, (std::set<uint32_t>{1, 2, 3}));
}

TEST(Run, PassesOnAWorkersResultAsFarAsBandsCanCarryIt) {
  // These images are three tiles wide and one high, so here the bands have to lie side by side.
  const ImageHandle source = zeb::makeImage(R_IMG_GRAY, 600, 2), destination = zeb::makeImage(R_IMG_GRAY, 600, 2);
  const auto resultsOf = [&](Worker worker) {
    Samples results;
    for (const int count : {1, 3}) {
      const CpuCount cpus(count);
      results.push_back(runEffect(probe(worker), source.get(), destination.get()));
      // The destination must be unlocked after every outcome, including a worker that throws.
      EXPECT_FALSE(RIPIsImageLocked(destination.get()));
    }
    return results;
  };
  EXPECT_EQ(resultsOf([](auto&) { return IMG_CANCELLED; }), (Samples{IMG_CANCELLED, IMG_CANCELLED}));
  // A split run carries a cancellation or a lack of memory back to the host, but turns any other
  // refusal into a general failure.
  EXPECT_EQ(resultsOf([](auto&) { return IMG_ERR_UNSUPPORTED; }), (Samples{IMG_ERR_UNSUPPORTED, IMG_ERR_FAILED}));
  EXPECT_EQ(resultsOf([](auto&) -> int { throw std::bad_alloc(); }), (Samples{IMG_ERR_MEMORY, IMG_ERR_MEMORY}));
}

TEST(Run, RefusesARecordWithoutTheWorkerItNeedsOnAnyProcessorCount) {
  const Picture picture = noise(R_IMG_GRAY, 600, 300);
  const ImageHandle source = imageOf(picture), destination = imageOf(picture);
  const auto onlyAlpha = [](uint8_t*, int, const uint8_t*, int, uint8_t*, int, const uint8_t*, int, EFFECT_DATA*,
                            IMGPROGRESS*, IMGMAPPARAMS*) -> int { return IMG_OK; };
  // Neither image has alpha here, so a record with only the alpha worker is as useless as an empty
  // one.
  for (const bool withAlphaWorker : {false, true}) {
    for (const int count : {1, 3}) {
      const CpuCount cpus(count);
      IMGMAPPARAMS* effect = IMGCreateMapParams(IMG_EFFECT_NONE, R_IMG_GRAY);
      effect->srcRectProc = IMGSourceRectIdentity;
      if (withAlphaWorker) effect->rowAlphaProc = onlyAlpha;
      EXPECT_EQ(runEffect(effect, source.get(), destination.get()), IMG_ERR_UNSUPPORTED) << count;
    }
  }
  EXPECT_TRUE(samePixels(pictureOf(destination.get()), picture));

  // With alpha on both images, the pixels under the destination's alpha need the alpha worker.
  const Picture opaque = flat(R_IMG_MASK, 600, 300, {255});
  const ImageHandle withAlpha = imageOf(picture, opaque), alphaDestination = imageOf(picture, opaque);
  // This worker reports success without writing, so a run that wrongly reached it would return
  // IMG_OK and fail the test.
  const auto onlyColor = [](uint8_t*, int, const uint8_t*, int, EFFECT_DATA*, IMGPROGRESS*, IMGMAPPARAMS*) -> int {
    return IMG_OK;
  };
  for (const int count : {1, 3}) {
    const CpuCount cpus(count);
    IMGMAPPARAMS* effect = IMGCreateMapParams(IMG_EFFECT_NONE, R_IMG_GRAY);
    effect->srcRectProc = IMGSourceRectIdentity;
    effect->rowProc = onlyColor;
    EXPECT_EQ(runEffect(effect, withAlpha.get(), alphaDestination.get()), IMG_ERR_UNSUPPORTED) << count;
  }
}

TEST(SourceRectangles, GrowByTheMarginWithinTheBoundsAndPassOverNullArguments) {
  const Effect effect(IMGCreateMapParams(IMG_EFFECT_NONE, R_IMG_GRAY));
  effect->effectWords[IMG_MARGIN_WORD] = 2;
  const tagRECT wanted{10, 20, 30, 10}, bounds{0, 99, 99, 0};
  tagRECT block = RIP_EMPTY_RECT;
  IMGSourceRectWithMargin(&wanted, &bounds, &block, effect.get());
  // Left and bottom go down by 2 while top and right go up by 2, because the top is the larger y.
  // The bounds are not reached.
  EXPECT_EQ(block, (tagRECT{8, 22, 32, 8}));

  block = RIP_EMPTY_RECT;
  IMGSourceRectWithMargin(&wanted, &bounds, &block, nullptr);
  IMGSourceRectWithMargin(&wanted, nullptr, &block, effect.get());
  IMGSourceRectWithMargin(nullptr, &bounds, &block, effect.get());
  IMGSourceRectIdentity(nullptr, nullptr, &block, nullptr);
  // Each of the four calls lacks an argument that it needs and must leave the block empty.
  EXPECT_EQ(block, RIP_EMPTY_RECT);
  // With no block to write to, these two calls have nothing to show; the test is that they return.
  IMGSourceRectWithMargin(&wanted, &bounds, nullptr, effect.get());
  IMGSourceRectIdentity(&wanted, nullptr, nullptr, nullptr);
}

TEST(Run, AWholeImageFunctionSeesItsRectanglesWholeAndWritesInsideItsImage) {
  const Picture picture = noise(R_IMG_GRAY, 300, 280);
  const ImageHandle source = imageOf(picture), large = imageOf(picture),
                    small = imageOf(flat(R_IMG_GRAY, 200, 150, {7}));
  const auto blur = [&](_RIMAGE* destination, const tagRECT& rect) {
    EFFECT_DATA run = wholeRun(source.get(), destination);
    run.dstRect = rect;
    EXPECT_EQ(IMGDoImageEx(&run, Effect(IMGKrnGaussianBlurPrep(R_IMG_GRAY, 5000)).get(), nullptr), IMG_OK);
  };
  blur(large.get(), RIPGetImageRect(source.get()));
  // The same area into an image that holds only part of it, with its lower left part hanging off.
  blur(small.get(), RIPOffsetRRect(RIPGetImageRect(source.get()), -40, -30));
  const Picture expected = pictureOf(large.get());
  // The area starts 40 columns left of the small image and 30 rows below it, so pixel 0, 0 here is
  // pixel 40, 30 of the large result. They agree only if the blur reads the whole area and not
  // just the visible part.
  EXPECT_TRUE(samePixels(pictureOf(small.get()), computed(R_IMG_GRAY, 200, 150, [&](int x, int y, int) {
                           return expected.at(x + 40, y + 30);
                         })));
}

TEST(Run, PassesOverAnotherTypeButTakesAMaskForGrey) {
  // An effect made for RGB leaves a LAB image unchanged instead of misreading its samples.
  EXPECT_EQ(applied(IMGInvertPrep(R_IMG_RGB), row(R_IMG_LAB, {1, 2, 3})).samples, (Samples{1, 2, 3}));
  EXPECT_EQ(applied(IMGInvertPrep(R_IMG_GRAY), row(R_IMG_MASK, {1})).samples, Samples{254});
}

TEST(Run, LeavesOutWhatOverhangsTheDestination) {
  const ImageHandle source = imageOf(row(R_IMG_GRAY, {1, 2, 3, 4})), destination = imageOf(row(R_IMG_GRAY, {0, 0, 0}));
  EFFECT_DATA run = wholeRun(source.get(), destination.get());
  // Source pixels 1 and 2 fall on columns -2 and -1 and are dropped; 3 and 4 land on columns 0 and
  // 1. IMGDoEffect refuses a source that does not fit, whereas this call trims it.
  run.dstRect = {-2, 0, 1, 0};
  EXPECT_EQ(IMGDoImageEx(&run, Effect(IMGInvertPrep(R_IMG_GRAY)).get(), nullptr), IMG_OK);
  EXPECT_EQ(pictureOf(destination.get()).samples, (Samples{252, 251, 0}));
}

TEST(Run, TurnsItsColorIntoAnIndexForAPalettedImage) {
  EFFECT_DATA run;
  IMGInitEffectData(&run, {CLR_RGB, {10, 71, 224}}, {}, imageOf(row(R_IMG_PALETTED, {0})).get());
  EXPECT_EQ(run.color, (CLR_COLORSPEC{CLR_INDEX, {10}}));
  EXPECT_EQ(run.srcBounds, RIP_EMPTY_RECT);
}

TEST(Progress, IsPacedByTheHostsTicks) {
  const CpuCount cpus(1);
  const auto reports = [](uint32_t ticks, int width, int height) {
    const ImageHandle image = imageOf(noise(R_IMG_GRAY, width, height));
    Samples shares;
    Progress progress(ticks, [&](uint32_t done, uint32_t total) {
      // Each tile adds 128 to the total, and an image wider than 256 has two tiles here.
      EXPECT_EQ(total, width > 256 ? 256u : 128u);
      shares.push_back(static_cast<int>(done));
      return done > 0;  // The answer to the opening report does not count.
    });
    EXPECT_EQ(runEffect(IMGGammaPrep(R_IMG_GRAY, 50), image.get(), image.get(), &progress), IMG_OK);
    return shares;
  };
  // Three ticks over ten rows give a report every third row, counted back from the last: after
  // rows 1, 4, 7 and 10, which makes 12, 51, 89 and 128.
  EXPECT_EQ(reports(3, 5, 10), (Samples{0, 128 / 10, 4 * 128 / 10, 7 * 128 / 10, 128}));
  EXPECT_EQ(reports(0, 5, 10), (Samples{0, 128}));
  // More ticks than rows give one report for each row.
  EXPECT_EQ(reports(UINT32_MAX, 5, 2), (Samples{0, 64, 128}));
  // The two tiles share the four ticks, so each reports after rows 5 and 10. The second 128 is the
  // opening report of the second tile.
  EXPECT_EQ(reports(4, 300, 10), (Samples{0, 64, 128, 128, 192, 256}));
}

TEST(Progress, AStopKeepsTheRowsThatWereFinished) {
  const ImageHandle image = imageOf(flat(R_IMG_GRAY, 1, 4, {200}));
  Progress progress(2, [](uint32_t, uint32_t) { return false; });
  EXPECT_EQ(runEffect(IMGPosterizePrep(R_IMG_GRAY, 2), image.get(), image.get(), &progress), IMG_CANCELLED);
  // Two ticks over four rows put the first report that counts after row 2. By then two rows have
  // gone from 200 to 255, and the stop keeps the others as they were.
  EXPECT_EQ(pictureOf(image.get()).samples, (Samples{255, 255, 200, 200}));
}

}  // namespace
}  // namespace test

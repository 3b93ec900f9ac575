// Holds every effect of the catalog to what the engine promises for all of them.

#include <zebplatform/support/tile_walk.h>

#include <climits>
#include <optional>
#include <thread>

#include "tests/support/each_entry.h"

namespace test {
namespace {

using namespace catalog;

// Four tiles, of which three are cut short.
constexpr int kWidth = 281;
constexpr int kHeight = 267;
// The order is left, bottom, right, top, so this spans x from 219 to 277 and y from 201 to 262. It
// touches all four tiles.
constexpr tagRECT kPart{219, 262, 277, 201};

// An alpha and where its top left pixel falls on the image. Image pixel (25, 0) under an alpha
// placed at (25, -6) takes the alpha's pixel (0, 6).
struct Placed {
  Picture alpha;
  int x = 0;
  int y = 0;
};

struct Trial {
  Picture picture;
  std::optional<Placed> srcAlpha, dstAlpha;
  int layout = RIP_TILED;
  int cpuCount = 1;
  bool inPlace = false;
  std::function<void(_RIMAGE*)> retouch;
  std::function<void(EFFECT_DATA&)> adjust;
  IMGPROGRESS* progress = nullptr;
};

struct Outcome {
  std::optional<int> result;  // None if the Prep refused.
  Picture before, pixels, alpha;
};

// Leaves `before` out, so an expected outcome may be put together without it. Two refused Preps
// count as equal results.
testing::AssertionResult same(const Outcome& actual, const Outcome& expected) {
  if (actual.result != expected.result) return testing::AssertionFailure() << "the results differ";
  if (auto alpha = samePixels(actual.alpha, expected.alpha); !alpha) return alpha << " in the alpha";
  return samePixels(actual.pixels, expected.pixels);
}

// Shapes with grain on them, so that an effect has edges, slopes and noise to work on.
Picture subject(unsigned type, int width = kWidth, int height = kHeight) {
  const Picture grain = noise(type, width, height);
  if (type == R_IMG_BW) return grain;
  // Brings 8-bit values to 16 bits, as 255 * 257 = 65535. The shape reaches at most 2 * 60 + 71 =
  // 191 and a quarter of the grain adds up to 63, so the sum still fits in a sample.
  const int scale = type == R_IMG_RGB48 || type == R_IMG_GRAY16 ? 257 : 1;
  return computedLike(grain, [&](int x, int y, int plane) {
    const int shape = (x / 23 + y / 17 + plane) % 3 * 60 + (x + 2 * y * plane) % 72;
    return shape * scale + grain.at(x, y, plane) / 4;
  });
}

// Clear, opaque and everything between.
Placed patchyAlpha(int width, int height, int x = 0, int y = 0) {
  // The slope runs from -80 to 339 and is cut off at both ends. At u = 20, v = 10 it is 130 - 80 =
  // 50, while remainders up to 80 give 0 and those from 335 on give 255.
  const auto rule = [](int u, int v, int) { return std::clamp((u * 5 + v * 3) % 420 - 80, 0, 255); };
  return {computed(R_IMG_MASK, width, height, rule), x, y};
}

void paintFirstTileOneColor(_RIMAGE* image) {
  zeb::TileWalk walk(image, {0, 0, 0, 0}, RIP_WALK_READ);
  RIPTILE* tile = walk.tile();
  ++walk.begin();
  CLR_COLORSPEC color;
  CLR_COLORSPEC::MakeRGB(color, 200, 90, 40);
  ASSERT_TRUE(RIPSetTileColor(tile, color));
}

class Guarantees : public EachEntry {
 protected:
  // Makes fresh images for each call and checks what must hold however the run ends: no image
  // stays locked, and a separate source keeps its pixels and alpha.
  Outcome run(const Trial& trial) const {
    const auto make = [&](const std::optional<Placed>& placed) {
      ImageHandle image = placed ? imageOf(trial.picture, placed->alpha, placed->x, placed->y, trial.layout)
                                 : imageOf(trial.picture, trial.layout);
      if (trial.retouch) trial.retouch(image.get());
      return image;
    };
    const ImageHandle source = make(trial.srcAlpha);
    // The destination starts with the source's own picture, so an in-place outcome can be compared
    // with this one even where the effect writes nothing. A destination from destinationFor() is
    // not affected by the trial's layout, retouch and dstAlpha.
    const ImageHandle separate = trial.inPlace               ? nullptr
                                 : entry.has(kMakesPaletted) ? owned(destinationFor(entry, source.get()))
                                                             : make(trial.dstAlpha);
    _RIMAGE* destination = trial.inPlace ? source.get() : separate.get();
    const Picture sourceBefore = pictureOf(source.get()), sourceAlphaBefore = alphaOf(source.get());

    Outcome outcome{.before = pictureOf(destination)};
    const CpuCount cpus(trial.cpuCount);
    Call call(source.get());
    // A null effect skips the run and leaves the result empty. The pixels are read back all the
    // same, so a refusal can be checked for having changed nothing.
    if (const Effect effect{entry.prepare(call)}) {
      EFFECT_DATA data = wholeRun(source.get(), destination);
      if (trial.adjust) trial.adjust(data);
      outcome.result = IMGDoImageEx(&data, effect.get(), trial.progress);
    }
    outcome.pixels = pictureOf(destination);
    outcome.alpha = alphaOf(destination);

    EXPECT_FALSE(RIPIsImageLocked(source.get()) || RIPIsImageLocked(destination));
    if (!trial.inPlace) {
      EXPECT_TRUE(samePixels(pictureOf(source.get()), sourceBefore));
      EXPECT_TRUE(samePixels(alphaOf(source.get()), sourceAlphaBefore));
    }
    return outcome;
  }

  Outcome runToTheEnd(const Trial& trial) const {
    Outcome outcome = run(trial);
    EXPECT_TRUE(outcome.result && succeeded(entry, *outcome.result)) << "result " << outcome.result.value_or(0);
    return outcome;
  }

  // Inside the rectangle the expected pixels are the outcome's own, so only those outside can
  // differ. An empty rectangle thus demands that the whole picture stayed as it was.
  void expectUntouchedOutside(const Outcome& outcome, const tagRECT& rect) const {
    if (entry.has(kOwnsDestination) && outcome.result == IMG_OK) return;
    const auto expected = [&](int x, int y, int plane) {
      return (rect.contains(x, y) ? outcome.pixels : outcome.before).at(x, y, plane);
    };
    EXPECT_TRUE(samePixels(outcome.pixels, computedLike(outcome.before, expected)));
  }

  // A refusal may come from the Prep, with no result, or from the engine with `code`. Neither may
  // have touched the destination.
  void expectRefused(const Outcome& outcome, int code = IMG_ERR_UNSUPPORTED) const {
    EXPECT_EQ(outcome.result.value_or(code), code);
    EXPECT_TRUE(samePixels(outcome.pixels, outcome.before));
  }

  bool serves(unsigned type) const { return std::ranges::count(entry.types, type) > 0; }
  unsigned mainType() const { return entry.types.front(); }

  // Without alpha, and with it off the origin if the effect can run so.
  std::vector<Trial> plainAndWithAlpha(const Picture& picture) const {
    std::vector<Trial> trials{{.picture = picture}};
    if (entry.alpha != Alpha::kFails) {
      // For 281 x 267 this covers x up to 274 and y from 1 to 265, so six columns at the right and
      // the first and last rows have no alpha. On a picture one pixel high or wide it misses the
      // image altogether.
      const Placed alpha = patchyAlpha(picture.width + 3, std::max(1, picture.height - 2), -9, 1);
      trials.push_back({.picture = picture, .srcAlpha = alpha, .dstAlpha = alpha});
    }
    return trials;
  }
};

TEST_P(Guarantees, ServesItsImageTypesAndRefusesTheOthers) {
  for (const unsigned type : kAllTypes) {
    SCOPED_TRACE(testing::Message() << "type " << type);
    const Picture picture = subject(type, 263, 19);
    if (serves(type)) {
      for (const Trial& trial : plainAndWithAlpha(picture)) runToTheEnd(trial);
      continue;
    }
    const Outcome outcome = run({.picture = picture, .cpuCount = 2});
    expectRefused(outcome, entry.has(kIgnoresOtherTypes) && outcome.result == IMG_OK ? IMG_OK : entry.refusal);
  }
}

TEST_P(Guarantees, RunsOnTheSmallestAndThinnestImages) {
  for (const auto& [width, height] : {std::pair{1, 1}, {2, 3}, {1, 40}, {40, 1}, {257, 2}, {3, 513}}) {
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    for (Trial trial : plainAndWithAlpha(subject(mainType(), width, height))) {
      const Outcome tiled = run(trial);
      // Widths 1, 2 and 3 halve to 0 or 1 and must fail without a trace, be it in the Prep or in
      // the run. Widths 40 and 257 have to work.
      if (entry.has(kDropsAColumn) && width / 2 <= 1) {
        EXPECT_TRUE(tiled.result != IMG_OK && samePixels(tiled.pixels, tiled.before));
      } else {
        EXPECT_GE(tiled.result.value_or(-1), IMG_OK);
      }
      trial.layout = RIP_ONE_BLOCK;
      EXPECT_TRUE(same(run(trial), tiled));
    }
  }
}

TEST_P(Guarantees, GivesTheSameBytesForAnyLayoutAndProcessorCount) {
  for (Trial trial : plainAndWithAlpha(subject(mainType()))) {
    const Outcome reference = runToTheEnd(trial);
    // Keeps the comparisons below from passing on an effect that did nothing: all but the
    // measuring entries must change the picture.
    EXPECT_EQ(bool(samePixels(reference.pixels, reference.before)), entry.has(kOnlyMeasures));
    trial.layout = RIP_ONE_BLOCK;
    EXPECT_TRUE(same(run(trial), reference));
  }
  // Nine tiles along, so that three and eight processors each get bands of their own: rows, and then columns.
  constexpr int kLong = 9 * RIP_TILE_SIDE - 30;
  for (const auto& [width, height] : {std::pair{67, kLong}, {kLong, 37}}) {
    for (Trial trial : plainAndWithAlpha(subject(mainType(), width, height))) {
      const Outcome reference = runToTheEnd(trial);
      for (const int cpuCount : {3, 8}) {
        SCOPED_TRACE(testing::Message() << width << " x " << height << " on " << cpuCount << " processors");
        trial.cpuCount = cpuCount;
        // On one processor a random effect must repeat itself exactly, as the layouts above show.
        // On more it need only agree with a second run on the same count, not with the
        // one-processor reference.
        EXPECT_TRUE(same(run(trial), entry.has(kRandom) ? run(trial) : reference));
      }
    }
  }
}

TEST_P(Guarantees, InPlaceIsTheSameAsFromACopy) {
  if (entry.has(kMakesPaletted)) return;
  const std::function<void(EFFECT_DATA&)> rectangles[] = {
      nullptr,
      [](EFFECT_DATA& data) { data.srcRect = data.dstRect = kPart; },
      [](EFFECT_DATA& data) {
        // Source and destination overlap, so an in-place run could read its own output. Pixel
        // (219, 201) is made from (212, 196), but (226, 206) is made from (219, 201), which may
        // have been written by then.
        data.srcRect = RIPOffsetRRect(kPart, -7, -5);
        data.dstRect = kPart;
      },
  };
  for (Trial trial : plainAndWithAlpha(subject(mainType()))) {
    trial.cpuCount = 2;
    trial.retouch = paintFirstTileOneColor;
    for (const auto& adjust : rectangles) {
      trial.adjust = adjust;
      trial.layout = RIP_TILED;
      trial.inPlace = false;
      const Outcome fromCopy = runToTheEnd(trial);
      if (adjust) expectUntouchedOutside(fromCopy, kPart);
      trial.inPlace = true;
      EXPECT_TRUE(same(run(trial), fromCopy));
      trial.layout = RIP_ONE_BLOCK;
      if (adjust) {
        EXPECT_TRUE(same(run(trial), fromCopy));
      }
    }
  }
}

TEST_P(Guarantees, StaysInsideWhateverTheRectangles) {
  constexpr tagRECT kEverything{INT_MIN, INT_MAX, INT_MAX, INT_MIN}, kInside{5, 30, 34, 11};
  struct Case {
    tagRECT source, bounds, region, destination;
  };
  // The shifts push the destination over the right and bottom edges, over the left and top ones,
  // and up to INT_MAX - 6 without overflowing. Then come bounds and regions that are empty or
  // elsewhere, and last a rectangle with its sides swapped.
  const Case cases[] = {
      {kInside, kEverything, kEverything, kInside},
      {kInside, kInside, kInside, RIPOffsetRRect(kInside, 20, 15)},
      {kInside, kInside, kInside, RIPOffsetRRect(kInside, -20, -20)},
      {kInside, kInside, kInside, RIPOffsetRRect(kInside, INT_MAX - 40, 0)},
      {kInside, {10, 20, 12, 20}, {10, 20, 12, 20}, kInside},
      {kInside, {40, 36, 44, 33}, kInside, kInside},
      {kInside, kEverything, {41, 3, 41, 3}, kInside},
      {kInside, kEverything, {500, 900, 600, 800}, kInside},
      {kInside, RIP_EMPTY_RECT, RIP_EMPTY_RECT, kInside},
      {kInside, kInside, kInside, kEverything},
      {{34, 11, 5, 30}, kInside, kInside, {34, 11, 5, 30}},
  };
  for (Trial trial : plainAndWithAlpha(subject(mainType(), 45, 37))) {
    for (const Case& rects : cases) {
      SCOPED_TRACE(testing::Message() << "case " << &rects - cases);
      trial.adjust = [&](EFFECT_DATA& data) {
        data.srcRect = rects.source;
        data.srcBounds = rects.bounds;
        data.srcRegion = rects.region;
        data.dstRect = rects.destination;
      };
      const Outcome outcome = run(trial);
      // No particular result is demanded. If the engine says unsupported, not one pixel may
      // differ; otherwise the destination rectangle is free to change.
      expectUntouchedOutside(outcome, outcome.result == IMG_ERR_UNSUPPORTED ? RIP_EMPTY_RECT : rects.destination);
    }
  }
}

TEST_P(Guarantees, RefusesASourceAreaOutsideTheImageAndAnotherPixelSize) {
  const Picture picture = subject(mainType(), 300, 9);
  const auto overhang = [](EFFECT_DATA& data) { data.srcRect = RIPOffsetRRect(data.srcRect, 1, 0); };
  expectRefused(run({.picture = picture, .cpuCount = 2, .adjust = overhang}));

  if (entry.has(kOnlyMeasures)) return;
  const Picture other = subject(picture.planes == 4 ? R_IMG_RGB : R_IMG_CMYK, 300, 9);
  const ImageHandle destination = imageOf(other);
  // The outcome describes the destination that run() made, which this replaces. The one the engine
  // got is therefore compared by hand afterwards.
  expectRefused(run({.picture = picture, .adjust = [&](EFFECT_DATA& data) { data.dstImage = destination.get(); }}));
  EXPECT_TRUE(samePixels(pictureOf(destination.get()), other));
}

TEST_P(Guarantees, AddressesAlphaThroughItsOwnRectangle) {
  // The small alpha covers x from 25 to 294 and, starting six rows above the image, y up to 23.
  // The other matches the image pixel for pixel.
  const Placed small = patchyAlpha(270, 30, 25, -6), whole = patchyAlpha(300, 40);
  Trial trial{.picture = subject(mainType(), 300, 40), .srcAlpha = small, .dstAlpha = whole};
  const Outcome outcome = run(trial);
  if (entry.alpha == Alpha::kFails) return expectRefused(outcome);
  if (entry.alpha == Alpha::kLeftAlone) {
    EXPECT_TRUE(entry.has(kMakesPaletted) || samePixels(outcome.alpha, whole.alpha));
    return;
  }
  EXPECT_EQ(outcome.result, IMG_OK);

  // The source's alpha, spelt out with zeros around it, gives the same.
  if (!entry.has(kEndsWithAlpha)) {
    trial.srcAlpha = Placed{computedLike(whole.alpha, [&](int x, int y, int) {
      return small.alpha.rect().contains(x - small.x, y - small.y) ? small.alpha.at(x - small.x, y - small.y) : 0;
    })};
    EXPECT_TRUE(same(run(trial), outcome));
  }

  // So does the destination's with a border around it, which stays as it is.
  if (entry.has(kRandom)) return;
  const auto withBorder = [](const Picture& alpha) {
    // The alpha starts at (100, 240) in here, and the offset of (-100, -240) brings it back onto
    // the image's origin. Its rows 240 to 279 cross a tile edge that the image does not have
    // there.
    return computed(R_IMG_MASK, 420, 300, [&](int x, int y, int) {
      return alpha.rect().contains(x - 100, y - 240) ? alpha.at(x - 100, y - 240) : 77;
    });
  };
  trial.dstAlpha = Placed{withBorder(whole.alpha), -100, -240};
  EXPECT_TRUE(same(run(trial), {outcome.result, {}, outcome.pixels, withBorder(outcome.alpha)}));
}

TEST_P(Guarantees, ReportsRisingProgressOnTheCallersThreadAndStopsWhenAsked) {
  for (Trial trial : plainAndWithAlpha(subject(mainType(), 300, 24))) {
    for (const int cpuCount : {1, 2}) {
      double reached = 0;
      bool goOn = true;
      std::optional<std::pair<uint32_t, uint32_t>> last;
      const auto caller = std::this_thread::get_id();
      IMGPROGRESS asSet{};
      Progress progress(20, [&](uint32_t done, uint32_t total) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        EXPECT_TRUE(progress.callback == asSet.callback && progress.userData == asSet.userData);
        EXPECT_LE(done, total);
        // exchange() hands back the previous share and stores the new one, so after 12 of 24 a
        // report of 6 of 24 fails, while a repeated one passes.
        EXPECT_GE(1.0 * done / total, std::exchange(reached, 1.0 * done / total));
        last = {done, total};
        return goOn;
      });
      asSet = progress;
      trial.cpuCount = cpuCount;
      trial.progress = &progress;
      runToTheEnd(trial);
      EXPECT_TRUE(progress.callback == asSet.callback && progress.userData == asSet.userData);
      if (last) {
        EXPECT_EQ(last->first, last->second) << "the last report falls short, on " << cpuCount;
      }

      reached = 0;
      goOn = false;
      // The first report already asks to stop. An effect that never reports would finish normally
      // and fail here, unless its entry says it cannot be cancelled.
      const Outcome stopped = run(trial);
      EXPECT_TRUE(entry.has(kCannotBeCancelled) ? succeeded(entry, stopped.result.value_or(-1))
                                                : stopped.result == IMG_CANCELLED);
    }
  }
}

ZEB_FOR_EACH_ENTRY(Guarantees);

TEST(HostThreads, RunDifferentEffectsAtOnce) {
  constexpr int kThreads = 8;
  const CpuCount cpus(3);
  const std::vector<const Entry*> all = entries();
  const auto resultOf = [&](size_t i) {
    const ImageHandle source = imageOf(subject(all[i]->types.front(), 530, 12));
    const ImageHandle destination = owned(destinationFor(*all[i], source.get()));
    Call call(source.get());
    const int result = runEffect(all[i]->prepare(call), source.get(), destination.get());
    EXPECT_TRUE(succeeded(*all[i], result)) << all[i]->name << " gave " << result;
    return pictureOf(destination.get());
  };

  std::vector<Picture> together(all.size());
  {
    std::vector<std::jthread> hosts;
    for (size_t first = 0; first < kThreads; ++first) {
      hosts.emplace_back([&, first] {
        // Thread 0 takes entries 0, 8, 16 and so on, thread 1 takes 1, 9, 17. Each slot has one
        // writer and needs no lock. The threads are joined when the block around them closes,
        // before anything reads the results.
        for (size_t i = first; i < all.size(); i += kThreads) together[i] = resultOf(i);
      });
    }
  }
  // The same work again, one entry at a time and under the same processor count, which random
  // effects need to repeat themselves.
  for (size_t i = 0; i < all.size(); ++i) EXPECT_TRUE(samePixels(together[i], resultOf(i))) << all[i]->name;
}

}  // namespace
}  // namespace test

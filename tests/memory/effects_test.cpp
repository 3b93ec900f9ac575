// Effects when memory is short. Leaks show when this runs under the address sanitizer.

#include "examples/catalog/scene.h"
#include "tests/memory/allocator.h"
#include "tests/support/each_entry.h"

namespace test {
namespace {

using namespace catalog;

class MemoryRunningOut : public EachEntry {
 protected:
  // Fails the first allocation, then the second, and so on.
  void sweep(bool inPlace, bool withAlpha) const {
    const Picture picture = noise(entry.types.front(), 260, 14), alpha = noise(R_IMG_MASK, 250, 14, 2);
    Picture expected;
    // Index -1 fails nothing and yields the expected picture. withFailingAllocation() answers true
    // for it all the same, since its counter is below zero at the end, so the checks below look at
    // the index as well.
    for (long index = -1;; ++index) {
      const ImageHandle source = withAlpha ? imageOf(picture, alpha, 7, 0) : imageOf(picture);
      const ImageHandle separate = inPlace ? nullptr : owned(destinationFor(entry, source.get()));
      _RIMAGE* destination = inPlace ? source.get() : separate.get();

      // Stands if the Prep gives no effect, which then counts as running out of memory.
      int result = IMG_ERR_MEMORY;
      const bool hasFailed = withFailingAllocation(index, [&] {
        Call call(source.get());
        const Effect effect(zeb::guard<IMGMAPPARAMS*>(nullptr, [&] { return entry.prepare(call); }));
        EFFECT_DATA run = wholeRun(source.get(), destination);
        if (effect) result = IMGDoImageEx(&run, effect.get(), nullptr);
      });

      ASSERT_FALSE(RIPIsImageLocked(source.get()) || RIPIsImageLocked(destination)) << "allocation " << index;
      if (index < 0) expected = pictureOf(destination);
      // After a reported failure the destination may be half done and is not compared. A run that
      // succeeds in spite of a failed allocation goes on to the checks and must give the full
      // picture.
      if (index >= 0 && hasFailed && result == IMG_ERR_MEMORY) continue;
      ASSERT_TRUE(succeeded(entry, result)) << "allocation " << index << " gave " << result;
      ASSERT_TRUE(samePixels(pictureOf(destination), expected)) << "allocation " << index;
      if (!hasFailed) return;
    }
  }
};

TEST_P(MemoryRunningOut, GivesTheFailureOrTheRightPicture) {
  const CpuCount cpus(2);
  sweep(false, false);
  // The in-place sweep runs with alpha wherever the effect allows it; the alpha covers columns 7
  // to 256 of 260.
  if (!entry.has(kMakesPaletted)) sweep(true, entry.alpha != Alpha::kFails);
}

ZEB_FOR_EACH_ENTRY(MemoryRunningOut);

TEST(ScratchMemory, IsTheSourceBlocksAndInPlaceOneCopyOfWhatIsRead) {
  constexpr size_t kTileBytes = 3 * RIP_TILE_SIDE * RIP_TILE_SIDE;
  const CpuCount cpus(2);
  const ImageHandle source = owned(paintScene(1536, 1024)), destination = owned(paintScene(1536, 1024));
  const ImageHandle blank = zeb::makeImage(R_IMG_RGB, 1536, 1024);
  const Effect effect(IMGCreateMapParams(IMG_EFFECT_NONE, R_IMG_RGB));
  // Touches no pixel, so what is counted is the engine's own scratch memory.
  effect->rowProc = [](uint8_t*, int, const uint8_t*, int, EFFECT_DATA*, IMGPROGRESS*, IMGMAPPARAMS*) { return 0; };
  effect->srcRectProc = IMGSourceRectWithMargin;
  effect->effectWords[IMG_MARGIN_WORD] = 2;
  const auto bytesFor = [&](EFFECT_DATA run) {
    return bytesAllocatedBy([&] { EXPECT_EQ(IMGDoImageEx(&run, effect.get(), nullptr), IMG_OK); });
  };

  // Each band's block grows a few times before it has its full margin.
  EXPECT_LT(bytesFor(wholeRun(source.get(), destination.get())), 7 * kTileBytes);
  EXPECT_LT(bytesFor(wholeRun(blank.get(), destination.get())), 7 * kTileBytes);

  EFFECT_DATA inPlace = wholeRun(source.get(), source.get());
  // The picture is 6 x 4 = 24 tiles, which an in-place run over the whole of it may copy once; the
  // blocks of the bands come on top.
  EXPECT_LT(bytesFor(inPlace), (24 + 7) * kTileBytes);
  // With a margin of 2 the run reads x and y from 298 to 366, which lies within one tile.
  inPlace.srcRect = inPlace.dstRect = tagRECT::at(300, 300, 64, 64);
  EXPECT_LT(bytesFor(inPlace), 2 * kTileBytes);
}

TEST(ScratchMemory, ASmallRunInPlaceOfAWholeImageFunctionOrAChainCopiesOnlyWhatItReads) {
  constexpr size_t kTileBytes = 3 * RIP_TILE_SIDE * RIP_TILE_SIDE;
  const CpuCount cpus(2);
  const ImageHandle image = owned(paintScene(1536, 1024));
  IMG_MULTIEFFECT_PARAMS steps;
  for (const IMG_EFFECT step : {IMG_EFFECT_BCI, IMG_EFFECT_SHARPEN}) {
    ASSERT_TRUE(IMGMultiEffectAddEffect(&steps, step, IMGCreateEffectParams(step)));
  }
  const Effect chain(IMGMultiEffectPrep(R_IMG_RGB, steps.head, 0, nullptr, 0, 0));
  const Effect blur(IMGKrnGaussianBlurPrep(R_IMG_RGB, 2500));
  EFFECT_DATA inPlace = wholeRun(image.get(), image.get());
  inPlace.srcRect = inPlace.dstRect = tagRECT::at(300, 300, 64, 64);
  // Copying the whole image would take 24 tiles, so a bound of 3 shows that the copy is confined
  // to the part being read.
  for (IMGMAPPARAMS* effect : {chain.get(), blur.get()}) {
    EXPECT_LT(bytesAllocatedBy([&] { EXPECT_EQ(IMGDoImageEx(&inPlace, effect, nullptr), IMG_OK); }), 3 * kTileBytes);
  }
}

}  // namespace
}  // namespace test

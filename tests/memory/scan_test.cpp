// What the scan repairs promise when memory is short, beyond what all effects do.

#include "examples/catalog/page.h"
#include "tests/memory/allocator.h"
#include "tests/support/picture.h"

namespace test {
namespace {

// Fails each allocation of a run in turn. `finding()` reads what the run has stored.
template <class Finding>
void expectRightOrUntouched(const Effect& effect, Finding&& finding) {
  const ImageHandle page = owned(catalog::paintPage({240, 200, 100, 8}));
  EFFECT_DATA run = wholeRun(page.get(), page.get());
  const auto before = finding();
  int result = IMG_OK;
  for (long index = 0; result != IMG_SCAN_FOUND; ++index) {
    withFailingAllocation(index, [&] { result = IMGDoImageEx(&run, effect.get(), nullptr); });
    ASSERT_TRUE(result == IMG_SCAN_FOUND || (result == IMG_ERR_MEMORY && finding() == before)) << index;
  }
  const auto found = finding();
  ASSERT_EQ(IMGDoImageEx(&run, effect.get(), nullptr), IMG_SCAN_FOUND);
  EXPECT_EQ(found, finding());
}

// Auto crop and deskew write no pixel, so it is their findings that must not come from half a page.
TEST(MeasuringWithoutMemory, LeavesTheFindingAsItWas) {
  const tagRECT unset{-1, -1, -1, -1};
  const Effect crop(IMGScanAutoCropPrep(R_IMG_RGB, &unset));
  expectRightOrUntouched(crop, [&] { return static_cast<CROPPARAMS*>(crop->effectParams)->rect; });

  int angle = 999;
  expectRightOrUntouched(Effect(IMGScanDeskewPrep(R_IMG_RGB, &angle)), [&] { return angle; });
}

TEST(RemoveMoireWithoutMemory, LeavesThePictureAsItWas) {
  for (const unsigned type : {R_IMG_GRAY, R_IMG_BW}) {
    // The middle tile, where the result goes, has no memory yet.
    const Effect effect(IMGRemoveMoirePrep(type, IMG_REMOVE_MOIRE_GENTLE, 7, 150, 300));
    const Picture corner = noise(type, 40, 8);
    int result = IMG_ERR_MEMORY;
    for (long index = 0; result != IMG_OK; ++index) {
      const ImageHandle image = zeb::makeImage(type, 600, 8);
      ASSERT_TRUE(RIPMemsetData(image.get(), 0) &&
                  RIPFastBlit(nullptr, image.get(), 0, 0, 40, 8, imageOf(corner).get(), 0, 0));
      const Picture before = pictureOf(image.get());
      EFFECT_DATA run = wholeRun(image.get(), image.get());
      withFailingAllocation(index, [&] { result = IMGDoImageEx(&run, effect.get(), nullptr); });
      ASSERT_TRUE(result == IMG_OK || (result == IMG_ERR_MEMORY && samePixels(pictureOf(image.get()), before)))
          << index;
    }
  }
}

}  // namespace
}  // namespace test

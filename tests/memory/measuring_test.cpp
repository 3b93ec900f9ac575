// Auto crop and deskew write no pixel, so it is their findings that must not come from half a page.

#include "examples/catalog/page.h"
#include "tests/memory/allocator.h"
#include "tests/support/picture.h"

namespace test {
namespace {

// Fails each allocation of a run in turn. `finding()` reads what the run has stored.
template <class Finding>
void expectRightOrUntouched(const Effect& effect, Finding&& finding) {
  const ImageHandle page = catalog::paintPage({240, 200, 100, 8});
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

TEST(MeasuringWithoutMemory, LeavesTheFindingAsItWas) {
  const tagRECT unset{-1, -1, -1, -1};
  const Effect crop(IMGScanAutoCropPrep(R_IMG_RGB, &unset));
  expectRightOrUntouched(crop, [&] { return static_cast<CROPPARAMS*>(crop->effectParams)->rect; });

  int angle = 999;
  expectRightOrUntouched(Effect(IMGScanDeskewPrep(R_IMG_RGB, &angle)), [&] { return angle; });
}

}  // namespace
}  // namespace test

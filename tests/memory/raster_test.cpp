// The raster layer when memory is short.

#include <zebplatform/support/handles.h>

#include "tests/memory/allocator.h"
#include "tests/support/picture.h"

namespace test {
namespace {

constexpr CLR_COLORSPEC kTeal{CLR_RGB, {0, 128, 128}};

// A stretch leaves the fresh tiles that it covers whole unpainted, and they may hold a picture that was freed just
// before. If it stops part-way, each of them is its colour again, and the tiles it covers in part show their colour
// or what the stretch made.
TEST(Stretch, ThatFailsPartWayLeavesEachTileItCoveredWholeInItsColor) {
  constexpr int kWidth = 600, kHeight = 300, kCovered = 400;
  const CpuCount cpus(2);
  const ImageHandle source = imageOf(noise(R_IMG_RGB, 130, 70));
  const zeb::RenderStateHandle state(RIPCreateRS(nullptr));
  const Samples teal{128, 128, 0};

  Picture stretched;
  int failures = 0;
  for (long index = -1;; ++index) {
    static_cast<void>(imageOf(noise(R_IMG_RGB, kWidth, kHeight)));
    const ImageHandle destination(
        RIPCreateImageEx2(R_IMG_RGB, kWidth, kHeight, 0, 0, RIP_TILED, &kTeal, nullptr, nullptr));
    int result = 0;
    const bool hasFailed = withFailingAllocation(index, [&] {
      result = RIPStretchBlitInContext(state.get(), destination.get(), 0, 0, kCovered, kHeight, nullptr, source.get(),
                                       0, 0, 130, 70, nullptr, RIP_ROP_COPY);
    });
    const Picture seen = pictureOf(destination.get());
    if (index < 0) {
      ASSERT_TRUE(result);
      stretched = seen;
      continue;
    }
    if (result) {
      EXPECT_TRUE(samePixels(seen, stretched)) << "allocation " << index;
    } else {
      ++failures;
      const Picture expected = computedLike(seen, [&](int x, int y, int plane) {
        const bool isStretched = x >= RIP_TILE_SIDE && x < kCovered && seen.pixel(x, y) == stretched.pixel(x, y);
        return (isStretched ? stretched.pixel(x, y) : teal)[plane];
      });
      EXPECT_TRUE(samePixels(seen, expected)) << "allocation " << index;
    }
    if (!hasFailed) break;
  }
  EXPECT_GT(failures, 1);
}

}  // namespace
}  // namespace test

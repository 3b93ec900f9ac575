// What a reader sees of a fresh destination while a run writes it.

#include "tests/support/picture.h"

namespace test {
namespace {

// The memory of a destroyed picture may come back in the tiles of a fresh image. A host that shows the destination at
// every report must see each pixel as it was, or as the run makes it, and never that picture.
TEST(FreshDestination, ShowsAReaderNoPixelOfAnotherPicture) {
  constexpr int kWidth = 600, kHeight = 520;
  const Picture in = noise(R_IMG_RGB, kWidth, kHeight);
  const std::vector<std::pair<const char*, std::function<IMGMAPPARAMS*()>>> cases{
      {"3 x 3 median", [] { return IMGKrnMedianPrep(R_IMG_RGB, 1); }},
      {"median of radius 2", [] { return IMGKrnMedianPrep(R_IMG_RGB, 2); }},
      {"dust and scratch", [] { return IMGKrnDustScratchPrep(R_IMG_RGB, 3, 20); }},
      {"scan moire", [] { return IMGScanMoirePrep(R_IMG_RGB, IMG_MOIRE_LOW_PASS_5X5, 0); }},
  };
  const ImageHandle source = imageOf(in);
  for (const auto& [name, prepare] : cases) {
    const Picture result = applied(prepare(), in);
    for (const int cpuCount : {1, 3}) {
      const CpuCount cpus(cpuCount);
      const ImageHandle destination = freshAfterMarker(R_IMG_RGB, kWidth, kHeight, 77);
      int reports = 0, strangers = 0;
      Progress progress(16, [&](uint32_t, uint32_t) {
        ++reports;
        const Samples seen = pictureOf(destination.get()).samples;
        for (size_t i = 0; i < seen.size(); i += 3) {
          const auto isMadeOf = [&](auto sample) { return sample(i) && sample(i + 1) && sample(i + 2); };
          strangers += !isMadeOf([&](size_t k) { return seen[k] == 0; }) &&
                       !isMadeOf([&](size_t k) { return seen[k] == result.samples[k]; });
        }
        return true;
      });
      EXPECT_EQ(runEffect(prepare(), source.get(), destination.get(), &progress), IMG_OK) << name;
      EXPECT_GT(reports, 1) << name;
      EXPECT_EQ(strangers, 0) << name << " on " << cpuCount;
      EXPECT_TRUE(samePixels(pictureOf(destination.get()), result)) << name;
    }
  }
}

}  // namespace
}  // namespace test

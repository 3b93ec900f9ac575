// Records that are filled again after their Prep, by the library or by the host.

#include <functional>

#include "tests/support/each_entry.h"

namespace test {
namespace {

using namespace catalog;

class RemadeAsGaussian : public EachEntry {};

// Whatever a record was, it blurs as one made for the blur alone: with the source's alpha and without the
// destination's, on a picture that two processors share.
TEST_P(RemadeAsGaussian, RunsAsAFreshSmallGaussian) {
  const unsigned type = std::ranges::count(entry.types, R_IMG_RGB) ? R_IMG_RGB : entry.types.front();
  const Picture in = noise(type, 300, 270);
  const ImageHandle source = imageOf(in, noise(R_IMG_MASK, 200, 100), 40, 30);
  const CpuCount cpus(2);

  const auto blurredBy = [&](IMGMAPPARAMS* effect) {
    const ImageHandle destination = imageOf(in);
    EFFECT_DATA run = wholeRun(source.get(), destination.get());
    const int result = IMGDoImageEx(&run, effect, nullptr);
    IMGDeleteParams(effect);
    return std::pair(result, pictureOf(destination.get()));
  };

  Call call(source.get());
  IMGMAPPARAMS* remade = entry.prepare(call);
  if (!remade) GTEST_SKIP() << "the Prep does not serve this type";
  IMGGBlurPrep(300, remade);
  const auto [result, pixels] = blurredBy(remade);
  const auto [expectedResult, expected] = blurredBy(IMGKrnGaussianBlurPrep(type, 300));
  EXPECT_EQ(result, expectedResult);
  EXPECT_TRUE(samePixels(pixels, expected));
}

ZEB_FOR_EACH_ENTRY(RemadeAsGaussian);

// Only emboss's own worker serves a source with alpha where the destination has none: a record of its kind that a
// host filled with the gaussian's workers blurs as the gaussian does.
TEST(HostsRecord, OfKindEmbossWithTheGaussiansWorkersBlursAsTheGaussian) {
  const Picture in = noise(R_IMG_RGB, 300, 270);
  const ImageHandle source = imageOf(in, noise(R_IMG_MASK, 200, 100), 40, 30);
  const auto blurredBy = [&](IMGMAPPARAMS* effect) {
    const ImageHandle destination = imageOf(in);
    EXPECT_EQ(runEffect(effect, source.get(), destination.get()), IMG_OK);
    return pictureOf(destination.get());
  };
  IMGMAPPARAMS* hosts = IMGCreateMapParams(IMG_EFFECT_EMBOSS, R_IMG_RGB);
  IMGGBlurPrep(300, hosts);
  EXPECT_TRUE(samePixels(blurredBy(hosts), blurredBy(IMGKrnGaussianBlurPrep(R_IMG_RGB, 300))));
}

// A worker of the host's own is handed a source block and leaves a fresh destination as it was where it writes
// nothing, although the worker that it replaced read the source in its tiles and set every pixel.
TEST(HostsWorker, TakesNoTraitOfTheWorkerThatItReplaced) {
  constexpr int kWidth = 600, kHeight = 300;
  const ImageHandle source = imageOf(noise(R_IMG_RGB, kWidth, kHeight));
  const ImageHandle destination = freshAfterMarker(R_IMG_RGB, kWidth, kHeight, 77);
  IMGMAPPARAMS* median = IMGKrnMedianPrep(R_IMG_RGB, 1);
  ASSERT_TRUE(median);
  static std::atomic<int> blocksMissing = 0;
  median->rowProc = [](uint8_t*, int, const uint8_t* src, int, EFFECT_DATA*, IMGPROGRESS*, IMGMAPPARAMS*) {
    if (!src) ++blocksMissing;
    return 0;
  };

  for (const int cpuCount : {1, 3}) {
    const CpuCount cpus(cpuCount);
    EFFECT_DATA run = wholeRun(source.get(), destination.get());
    EXPECT_EQ(IMGDoImageEx(&run, median, nullptr), IMG_OK);
  }
  IMGDeleteParams(median);
  EXPECT_EQ(blocksMissing, 0);
  EXPECT_TRUE(samePixels(pictureOf(destination.get()), flat(R_IMG_RGB, kWidth, kHeight, {0, 0, 0})));
}

// A map object whose mode word the host sets to `mode` after the Prep.
IMGMAPPARAMS* mapObjectWhoseModeBecomes(int preparedMode, int quality, int mode) {
  constexpr int kModeWord = 2;
  IMGMAPPARAMS* effect =
      IMGMapObjectPrep(R_IMG_RGB, 50, 0, 0, preparedMode, IMG_MAP_SPHERE, IMG_MAP_ROWS, IMG_MAP_COLUMNS, quality, 0);
  effect->effectWords[kModeWord] = mode;
  return effect;
}

IMGMAPPARAMS* scanNoiseWhoseModeBecomes(int mode) {
  constexpr int kModeWord = 1;
  IMGMAPPARAMS* effect = IMGScanNoisePrep(R_IMG_RGB, IMG_SCAN_NOISE_MEAN, 100);
  effect->effectWords[kModeWord] = mode;
  return effect;
}

// Lighting by one point light whose settings the caller takes away after the Prep. The record reads the light where
// it lies, so that stays with the maker.
struct LightingThatLosesItsSettings {
  LIGHTINGFXSETTINGS settings;
  LIGHTSOURCETYPE light{0, 0, {CLR_RGB, {255, 255, 255}}, IMG_LIGHT_POINT, 10, 0, 90, 100, 0, 50, 0, nullptr, 1};

  explicit LightingThatLosesItsSettings(int32_t bumpSource) : settings{bumpSource, 0, 0, 100} {}
  IMGMAPPARAMS* operator()() {
    light.settings = &settings;
    IMGMAPPARAMS* effect = IMGLightingEffectsPrep(R_IMG_RGB, 1, &light, nullptr);
    light.settings = nullptr;
    return effect;
  }
};

// What a row worker would refuse is refused before the run is split, with the same answer on any processor count and
// nothing written.
TEST(RefusalOfAWorker, IsTheSameOnAnyProcessorCount) {
  const Picture in = noise(R_IMG_RGB, 700, 600);
  LightingThatLosesItsSettings lighting(IMG_BUMP_NONE);
  const std::vector<std::pair<const char*, std::function<IMGMAPPARAMS*()>>> cases{
      {"lighting whose settings went after its Prep", std::ref(lighting)},
      {"a gaussian made again with a radius of 500",
       [] {
         IMGMAPPARAMS* effect = IMGKrnGaussianBlurPrep(R_IMG_RGB, 300);
         IMGGBlurPrep(500, effect);
         return effect;
       }},
      {"map object whose mode went after its Prep", [] { return mapObjectWhoseModeBecomes(IMG_MAP_SPHERE, 0, 3); }},
      {"a sphere turned after its Prep into a cylinder of no quality",
       [] { return mapObjectWhoseModeBecomes(IMG_MAP_SPHERE, 9, IMG_MAP_ROWS); }},
      {"scan noise whose mode went after its Prep", [] { return scanNoiseWhoseModeBecomes(10); }},
      {"zigzag whose style went after its Prep",
       [] {
         IMGMAPPARAMS* effect = IMGZigzagPrep(R_IMG_RGB, 5, 50, 0, IMG_ZIGZAG_RADIAL, 0, 0, IMG_SAMPLE_BY_POINT);
         effect->effectWords[0] = IMG_ZIGZAG_TURN + 1;
         return effect;
       }},
      {"threshold whose mode went after its Prep",
       [] {
         IMGMAPPARAMS* effect =
             IMGThresholdPrep(R_IMG_RGB, IMG_ALL_CHANNELS, IMG_THRESHOLD_KEEP_ABOVE, 0, 127, 255, nullptr);
         effect->effectWords[4] = IMG_THRESHOLD_TWO_LEVELS + 1;
         return effect;
       }},
      {"scan moire whose mode went after its Prep",
       [] {
         IMGMAPPARAMS* effect = IMGScanMoirePrep(R_IMG_RGB, IMG_MOIRE_LIGHTEN, 0);
         effect->effectWords[1] = IMG_MOIRE_LIGHTEN + 1;
         return effect;
       }},
      {"zigzag of a style that it does not have",
       [] { return IMGZigzagPrep(R_IMG_RGB, 5, 50, 0, -1, 0, 0, IMG_SAMPLE_BY_POINT); }},
      {"map object whose host put in a callback of its own and then a mode that it does not have",
       [] {
         IMGMAPPARAMS* effect = mapObjectWhoseModeBecomes(IMG_MAP_COLUMNS, 0, -1);
         effect->srcRectProc = IMGSourceRectWithMargin;
         return effect;
       }},
  };
  for (const auto& [name, prepare] : cases) {
    for (const int cpuCount : {1, 2, 7}) {
      const CpuCount cpus(cpuCount);
      const ImageHandle source = imageOf(in), destination = imageOf(in);
      EXPECT_EQ(runEffect(prepare(), source.get(), destination.get()), IMG_ERR_UNSUPPORTED)
          << name << " on " << cpuCount;
      EXPECT_TRUE(samePixels(pictureOf(destination.get()), in)) << name << " on " << cpuCount;
    }
  }
}

// A record whose host has put in a worker of its own keeps none of its Prep's refusals for the engine to find before
// the split, so the Prep's workers that are left refuse for themselves rather than read what is not there.
TEST(RefusalOfAWorker, StaysWithTheWorkersThatAHostLeavesInTheRecord) {
  const Picture in = noise(R_IMG_RGB, 700, 600);
  LightingThatLosesItsSettings lighting(IMG_BUMP_FIRST_BYTE);
  const std::vector<std::pair<const char*, std::function<IMGMAPPARAMS*()>>> cases{
      {"lighting whose settings went after its Prep", std::ref(lighting)},
      {"scan noise whose mode went after its Prep", [] { return scanNoiseWhoseModeBecomes(-1); }},
  };
  for (const auto& [name, prepare] : cases) {
    for (const int cpuCount : {1, 3}) {
      const CpuCount cpus(cpuCount);
      const ImageHandle source = imageOf(in), destination = imageOf(in);
      IMGMAPPARAMS* effect = prepare();
      effect->srcRectProc = [](const tagRECT* wanted, const tagRECT* bounds, tagRECT* block, IMGMAPPARAMS* self) {
        IMGSourceRectWithMargin(wanted, bounds, block, self);
      };
      // Split, the refusal reaches the host only as a failure.
      const int expected = cpuCount == 1 ? IMG_ERR_UNSUPPORTED : IMG_ERR_FAILED;
      EXPECT_EQ(runEffect(effect, source.get(), destination.get()), expected) << name << " on " << cpuCount;
      EXPECT_TRUE(samePixels(pictureOf(destination.get()), in)) << name << " on " << cpuCount;
    }
  }
}

}  // namespace
}  // namespace test

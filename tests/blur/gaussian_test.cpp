/*
 * Holds the Gaussian blurs to reference pictures computed sample by sample from kernels and taps
 * written out in the tests. The integer radius selects the method under test: up to 399 one square
 * kernel, from 400 to 1000 a pass along the rows and one down the columns, and at 2500 a blur at
 * 1000 on a smaller copy. These references must match exactly, so they repeat the rounding down of
 * each step. RIPGaussianBlur takes a real radius and is held to the error function within a
 * tolerance; the lens test then uses it as its own reference.
 */
#include <array>
#include <climits>
#include <cmath>

#include "tests/blur/layer.h"

namespace test {
namespace {

Picture blurred(const Picture& in, int radius) { return applied(IMGKrnGaussianBlurPrep(in.type, radius), in); }

// `rings` go from the centre outward, each from the middle of its side to its corner.
Picture convolved(const Picture& in, const std::vector<Samples>& rings) {
  // The list holds the centre as ring 0, so seven rings make a 13 x 13 kernel.
  const int radius = std::ssize(rings) - 1;
  return computedLike(in, [&](int x, int y, int plane) {
    int sum = 0;
    for (int dy = -radius; dy <= radius; ++dy) {
      for (int dx = -radius; dx <= radius; ++dx) {
        const int u = std::abs(dx), v = std::abs(dy);
        // The larger distance picks the ring and the smaller one the place along its side, so one
        // number serves up to eight places: dx = -2, dy = 1 reads rings[2][1], as does dx = 1, dy
        // = 2. Coordinates beyond the picture are clamped to its edge.
        sum += rings[std::max(u, v)][std::min(u, v)] * in.clamped(x + dx, y + dy, plane);
      }
    }
    // Each table's weights add up to 256 over the whole square, which the shift divides out. For
    // radius 60 that is 68 + 4 * 30 + 4 * 13 + 4 * 2 + 8 * 1 = 256; a new table must keep this
    // sum.
    return sum >> 8;
  });
}

TEST(SmallGaussian, ConvolvesWithTheKernelOfItsLevel) {
  // A single weight of 256 gives the picture back, which is what radii up to 9 do, negative ones
  // included. 59 and 60 stand on either side of a step, from a 3 x 3 kernel to a 5 x 5 one.
  const std::pair<int, std::vector<Samples>> cases[] = {
      {INT_MIN, {{256}}},
      {9, {{256}}},
      {59, {{88}, {31, 11}}},
      {60, {{68}, {30, 13}, {2, 1, 0}}},
      {100, {{48}, {22, 13}, {8, 4, 0}, {1, 0, 0, 0}}},
      {149, {{24}, {16, 11}, {8, 6, 3}, {2, 2, 1, 0}}},
      {195, {{20}, {11, 8}, {7, 5, 4}, {3, 3, 2, 1}, {1, 1, 1, 0, 0}}},
      {270, {{8}, {6, 5}, {5, 5, 4}, {4, 3, 2, 2}, {2, 2, 1, 1, 1}, {1, 1, 1, 0, 0, 0}}},
      {399, {{4}, {3, 3}, {3, 3, 3}, {3, 2, 2, 2}, {2, 2, 2, 2, 2}, {1, 1, 1, 1, 1, 0}, {1, 1, 1, 1, 0, 0, 0}}},
  };
  // Two of the pictures are narrower or lower than the larger kernels, so that windows reach past
  // both opposite edges at once.
  for (const Picture& in : {noise(R_IMG_RGB, 270, 15), noise(R_IMG_GRAY, 2, 270), noise(R_IMG_CMYK, 259, 3)}) {
    for (const auto& [radius, rings] : cases)
      EXPECT_TRUE(samePixels(blurred(in, radius), convolved(in, rings))) << radius;
  }
}

TEST(SmallGaussian, FillsTheHostsRecordAnewEachTime) {
  const CpuCount cpus(2);
  const Picture in = noise(R_IMG_GRAY, 600, 5);
  const ImageHandle source = imageOf(in), destination = imageOf(in);
  EFFECT_DATA run = wholeRun(source.get(), destination.get());
  IMGMAPPARAMS record;
  record.imageType = in.type;
  record.planes = 1;

  IMGGBlurPrep(500, &record);
  // Word 1 is the radius in tens, rounded down: 500 gives 50, and 239 gives 23 below.
  EXPECT_EQ(std::pair(record.effectWords[1], record.effectWords[IMG_MARGIN_WORD]), std::pair(50, 6));
  // This record is refused at 500, and the destination must still hold the copy of the input that
  // it began with.
  EXPECT_EQ(IMGDoImageEx(&run, &record, nullptr), IMG_ERR_UNSUPPORTED);
  EXPECT_TRUE(samePixels(pictureOf(destination.get()), in));

  // The same record is filled again, so nothing left from the refused radius may survive in it.
  IMGGBlurPrep(239, &record);
  EXPECT_EQ(std::pair(record.effectWords[1], record.effectWords[IMG_MARGIN_WORD]), std::pair(23, 4));
  EXPECT_EQ(IMGDoImageEx(&run, &record, nullptr), IMG_OK);
  EXPECT_TRUE(samePixels(pictureOf(destination.get()), blurred(in, 239)));

  // The radius that has just worked on 8-bit gray is refused for 16-bit samples.
  IMGMAPPARAMS* wide = IMGCreateMapParams(IMG_EFFECT_GAUSSIAN_BLUR, R_IMG_GRAY16);
  IMGGBlurPrep(239, wide);
  const ImageHandle words = imageOf(noise(R_IMG_GRAY16, 600, 5));
  EXPECT_EQ(runEffect(wide, words.get(), words.get()), IMG_ERR_UNSUPPORTED);

  // A null record is ignored, and the host's record is left as it was.
  const auto wordsBefore = std::to_array(record.effectWords);
  const IMGROWPROC worker = record.rowProc;
  IMGGBlurPrep(500, nullptr);
  EXPECT_EQ(std::to_array(record.effectWords), wordsBefore);
  EXPECT_EQ(record.rowProc, worker);
}

Picture blurredByTentAndTaps(const Picture& in, int tent, const Samples& taps) {
  // A tent's weights add up to (tent + 1) squared, and the taps count in 256ths. Taking taps[0]
  // off first makes up for the loop below, which counts every tap twice though the middle one
  // occurs once.
  int total = 256 * (tent + 1) * (tent + 1) - taps[0];
  for (const int tap : taps) total += 2 * tap;
  // For radius 400 the total is 20736 - 2304 = 18432, a divisor of 72, and the reciprocal is
  // 233017. Without the added 1 a flat 255 would come out as 254: 18360 * 233016 falls just short
  // of 255 << 24. The product exceeds a signed 32-bit integer, hence the 64-bit type.
  const int64_t reciprocal = (1 << 24) / (total / 256) + 1;
  const auto pass = [&](const Picture& from, int dx, int dy) {
    return computedLike(from, [&](int x, int y, int plane) {
      int whole = 0, residual = 0;
      for (int d = -tent; d <= tent; ++d) {
        const int sample = from.clamped(x + d * dx, y + d * dy, plane);
        whole += (tent + 1 - std::abs(d)) * sample;
        if (std::abs(d) < std::ssize(taps)) residual += taps[std::abs(d)] * sample;
      }
      // The residual is shifted on its own before it joins the tent's sum, and a negative one
      // rounds towards minus infinity: -1 >> 8 is -1, not 0.
      return (whole + (residual >> 8)) * reciprocal >> 24;
    });
  };
  // The first pass rounds its samples down before the second reads them, so swapping the two could
  // change the result.
  return pass(pass(in, 1, 0), 0, 1);
}

TEST(TableGaussian, GoesAlongTheRowsAndThenDownTheColumns) {
  struct Case {
    int radius, tent;
    Samples taps;
  };
  // Radius 409 has a lone zero tap and so is the plain tent; 411 takes one whole unit from its
  // middle, for a divisor of 99 instead of 100.
  const Case cases[] = {
      {400, 8, {-542, -352, -225, -148, -100, -56}}, {409, 9, {0}},           {411, 9, {-256}},
      {500, 11, {-280, -49, 83, 132, 121, 78, 31}},  {600, 13, {-284, -114}}, {1000, 21, {-742, -524, -343, -201, -97}},
  };
  for (const Picture& in : {noise(R_IMG_RGB, 280, 30), noise(R_IMG_GRAY, 5, 280), noise(R_IMG_CMYK, 40, 3)}) {
    for (const auto& [radius, tent, taps] : cases) {
      GaussianBlurParams params{radius};
      const Picture actual = applied(IMG_EFFECT_GAUSSIAN_BLUR, &params, in);
      EXPECT_TRUE(samePixels(actual, blurredByTentAndTaps(in, tent, taps))) << radius;
    }
  }
}

// Weights and reciprocal that fall short by a trace would turn 1 into 0 or 255 into 254, so flat
// planes show a wrong table at any radius.
TEST(Gaussian, KeepsAFlatPictureFlatAtEveryRadius) {
  const Picture in = flat(R_IMG_RGB, 7, 4, {1, 200, 255});
  for (int radius = 0; radius <= 1010; ++radius) EXPECT_TRUE(samePixels(blurred(in, radius), in)) << radius;
  for (const int radius : {5000, INT_MAX}) EXPECT_TRUE(samePixels(blurred(in, radius), in)) << radius;
}

TEST(PremultipliedBlur, BlursColorTimesAlphaAndTheAlpha) {
  const Layer in{noise(R_IMG_RGB, 270, 20), patchyAlpha(270, 20)};
  // The expected colour stays multiplied by its alpha; nothing divides it out after the blur. The
  // product is rounded down: 200 at alpha 128 becomes 100.
  const Picture product = computedLike(
      in.color, [&](int x, int y, int plane) { return in.color.at(x, y, plane) * in.alpha.at(x, y) / 255; });
  // These are functions, as each comparison prepares the effect three times, for the layer, the
  // colour and the alpha, the last with the mask's type.
  const std::function<IMGMAPPARAMS*(unsigned)> preps[] = {
      [](unsigned type) { return IMGKrnGaussianBlurPrep(type, 150); },
      [](unsigned type) { return IMGKrnGaussianBlurPrep(type, 700); },
      [](unsigned type) { return IMGKrnLowPassPrep(type, 4, 60); },
  };
  for (const auto& prep : preps) {
    const Layer expected{applied(prep(R_IMG_RGB), product), applied(prep(R_IMG_MASK), in.alpha)};
    EXPECT_TRUE(sameLayers(appliedToLayer(prep(R_IMG_RGB), in), expected));
  }
}

Picture stretched(const Picture& in, int width, int height) {
  const zeb::RenderStateHandle state(RIPCreateRS(nullptr));
  RIPSetStretchMode(state.get(), RIP_STRETCH_SMOOTH);
  const ImageHandle source = imageOf(in), out = zeb::makeImage(in.type, width, height);
  EXPECT_TRUE(RIPStretchBlitInContext(state.get(), out.get(), 0, 0, width, height, nullptr, source.get(), 0, 0,
                                      in.width, in.height, nullptr, RIP_ROP_COPY));
  return pictureOf(out.get());
}

TEST(LargeGaussian, IsTheGreatestKernelOnASmallerCopy) {
  const Layer in{noise(R_IMG_RGB, 301, 2), patchyAlpha(301, 2)};
  // The copy is smaller by 1000 / 2500: 301 columns become 120, and the 2 rows, which would come
  // to 0.8, stay at 1.
  const Picture small = stretched(in.color, 120, 1);
  EXPECT_TRUE(samePixels(blurred(in.color, 2500), stretched(blurred(small, 1000), 301, 2)));

  // Colour and alpha are shrunk separately before the blur multiplies them, and enlarged
  // separately after it.
  const Layer layer = appliedToLayer(IMGKrnGaussianBlurPrep(R_IMG_RGB, 1000), {small, stretched(in.alpha, 120, 1)});
  EXPECT_TRUE(sameLayers(appliedToLayer(IMGKrnGaussianBlurPrep(R_IMG_RGB, 2500), in),
                         {stretched(layer.color, 301, 2), stretched(layer.alpha, 301, 2)}));
}

TEST(RasterGaussian, TurnsEdgesIntoTheErrorFunction) {
  for (const unsigned type : {R_IMG_RGB, R_IMG_CMYK, R_IMG_GRAY16}) {
    const int fullScale = type == R_IMG_GRAY16 ? 65535 : 255;
    for (const double radius : {1.5, 6.0, 20.0}) {
      // Each plane has its upright edge one column further left, so mixed-up planes would show.
      // Both edges keep about 80 pixels or more from the picture's borders, four times the largest
      // radius, which leaves the borders hardly any influence.
      const ImageHandle image = imageOf(computed(
          type, 330, 270, [=](int x, int y, int plane) { return x >= 250 - plane && y < 190 ? fullScale : 0; }));
      ASSERT_TRUE(RIPGaussianBlur(image.get(), radius));
      // This is the normal distribution with the radius as its standard deviation. Half a pixel
      // inside an edge at radius 6 the share is about 0.533, or 136 of 255.
      const auto share = [&](double depth) { return std::erfc(-depth / radius / std::sqrt(2)) / 2; };
      const Picture expected = computed(type, 330, 270, [&](int x, int y, int plane) {
        return std::lround(fullScale * share(x - 249.5 + plane) * share(189.5 - y));
      });
      EXPECT_TRUE(samePixels(pictureOf(image.get()), expected, fullScale / 50)) << type << " at " << radius;
    }
  }
}

TEST(RasterGaussian, TakesAnyRadius) {
  const Picture level = flat(R_IMG_RGB48, 70, 3, {1, 40000, 65535}), grain = noise(R_IMG_GRAY, 9, 9);
  const auto after = [](const Picture& in, double radius) {
    const ImageHandle image = imageOf(in);
    EXPECT_TRUE(RIPGaussianBlur(image.get(), radius));
    return pictureOf(image.get());
  };
  // A flat picture survives even an infinite radius; zero, negative and NaN radii count as success
  // and change nothing.
  for (const double radius : {0.3, 77.7, 1e9, HUGE_VAL}) EXPECT_TRUE(samePixels(after(level, radius), level));
  for (const double radius : {0.0, -5.0, std::nan("")}) EXPECT_TRUE(samePixels(after(grain, radius), grain));
  EXPECT_FALSE(RIPGaussianBlur(imageOf(noise(R_IMG_BW, 9, 9)).get(), 2));
  EXPECT_FALSE(RIPGaussianBlur(nullptr, 2));
}

TEST(GaussianLens, BlursTheWholeDestinationFromTheRegionsCorner) {
  const Picture in = noise(R_IMG_RGB, 60, 50);
  const ImageHandle source = imageOf(in), destination = zeb::makeImage(R_IMG_RGB, 30, 20);
  EFFECT_DATA run = wholeRun(source.get(), destination.get());
  // Only the region's corner matters: its size of 2 x 2 and the 3 x 3 rectangles do not limit what
  // is written, as all 30 x 20 pixels are compared.
  run.srcRegion = tagRECT::at(11, 7, 2, 2);
  run.srcRect = run.dstRect = tagRECT::at(1, 1, 3, 3);
  EXPECT_EQ(IMGDoImageEx(&run, Effect(IMGKrnGaussianBlurLensPrep(in.type, 3)).get(), nullptr), IMG_OK);

  // The reference cuts the part out before blurring it, so the samples around the part in the
  // source have no influence on the result.
  const Picture part = computed(in.type, 30, 20, [&](int x, int y, int plane) { return in.at(x + 11, y + 7, plane); });
  const ImageHandle expected = imageOf(part);
  ASSERT_TRUE(RIPGaussianBlur(expected.get(), 3));
  EXPECT_TRUE(samePixels(pictureOf(destination.get()), pictureOf(expected.get())));
  GaussianBlurLensParams params{3};
  EXPECT_TRUE(samePixels(applied(IMG_EFFECT_GAUSSIAN_BLUR_LENS, &params, part), pictureOf(expected.get())));
}

}  // namespace
}  // namespace test

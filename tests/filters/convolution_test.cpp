/*
 * Holds the convolution effects to a slow model that works in 128-bit integers. subject makes a
 * picture with alpha, the effect under test filters it, and convolved computes the same result
 * sample by sample from a Kernel, which holds the numbers, and a Mix, which decides how much of
 * the change is let through. expectConvolution joins the two and compares exactly, once for the
 * colours alone and once with alpha. The tests for fixed kernels, thresholds, lightness-only
 * sharpening and calls by effect number reuse these helpers or compare with results worked out by
 * hand.
 */
#include <array>
#include <bit>
#include <climits>
#include <numeric>
#include <type_traits>

#include "tests/support/picture.h"

namespace test {
namespace {

using Big = __int128;
// Column by column, so that a kernel as written here lies on its side.
using Weights = std::array<int, 25>;

// Puts a 3 x 3 kernel into the middle of the 5 x 5 one: entry 4 goes to (4 / 3 + 1) * 5 + 4 % 3 +
// 1 = 12, the centre. A shorter list leaves the rest at 0.
Weights inner(const std::array<int, 9>& nine) {
  Weights weights{};
  for (int i = 0; i < 9; ++i) weights[(i / 3 + 1) * 5 + i % 3 + 1] = nine[i];
  return weights;
}

Weights weightsBy(int (*rule)(int i)) {
  Weights weights;
  for (int i = 0; i < 25; ++i) weights[i] = rule(i);
  return weights;
}

const Weights kIdentity = inner({0, 0, 0, 0, 1});
const Weights kSharpen = inner({-1, -1, -1, -1, 9, -1, -1, -1, -1});

// The model needs a positive divisor, since scaled takes it unsigned. The offset counts in 8-bit
// levels and the level in percent.
struct Kernel {
  Weights weights;
  int divisor = 1, offset = 0, level = 100;
};

struct Layer {
  Picture color, alpha;
};

// The index runs along y first, so i = 17 reads (x + 1, y). Coordinates may lie up to two pixels
// outside the picture, which valueAt has to cope with. The wide type matters once a sum of colour
// times alpha is multiplied by the kernel's own sum, which passes 64 bits for weights near
// INT_MAX.
Big weighted(const Weights& weights, int x, int y, const std::function<Big(int x, int y)>& valueAt) {
  Big sum = 0;
  for (int i = 0; i < 25; ++i) sum += weights[i] * valueAt(x + i / 5 - 2, y + i % 5 - 2);
  return sum;
}

// 65535 / 255 = 257, so an 8-bit level v corresponds to v * 257 at 16 bits.
int stepOf(const Picture& picture) { return picture.type == R_IMG_RGB48 || picture.type == R_IMG_GRAY16 ? 257 : 1; }

// The shift rounds down while the division rounds towards zero: -5 by 4 gives -2 when shifted,
// where a division would give -1. The tests compare exactly, so the two paths must stay apart.
int scaled(Big sum, uint64_t divisor, int64_t offset, int step) {
  const Big quotient = std::has_single_bit(divisor) ? sum >> std::countr_zero(divisor) : sum / divisor;
  return static_cast<int>(std::clamp<Big>(quotient + offset * step, 0, 255 * step));
}

// From a sample and its filtered value to the result; `step` is what an 8-bit level is worth.
using Mix = std::function<int(int from, int to, int step)>;

// Only the part of a change beyond the threshold counts, and it is scaled in 256ths with
// truncation towards zero. At level 25 the factor is 64, so a change of -5 gives -320 / 256 = -1.
// The threshold times the step must fit an int.
Mix atLevel(int level, int threshold = 0) {
  return [=](int from, int to, int step) {
    const int change = to - from, excess = change - std::clamp(change, -threshold * step, threshold * step);
    return from + excess * (level * 256 / 100) / 256;
  };
}

Picture convolved(const Picture& in, const Kernel& k, const Mix& mix) {
  return computedLike(in, [&](int x, int y, int p) {
    const Big sum = weighted(k.weights, x, y, [&](int u, int v) { return in.clamped(u, v, p); });
    return mix(in.at(x, y, p), scaled(sum, k.divisor, k.offset, stepOf(in)), stepOf(in));
  });
}

// The sign of the kernel's sum picks the method. Only a positive sum lets alpha weight the
// colours; otherwise they are filtered as if there were no alpha.
Layer convolved(const Layer& in, const Kernel& k, const Mix& mix) {
  const int64_t kernelSum = std::accumulate(k.weights.begin(), k.weights.end(), int64_t{0});
  const auto weightAt = [&](int x, int y) {
    return weighted(k.weights, x, y, [&](int u, int v) { return in.alpha.clamped(u, v); });
  };
  if (kernelSum == 0) return {convolved(in.color, k, mix), in.alpha};
  // scaled cannot serve here because its divisor is unsigned. Dividing a negative weight by the
  // negative sum brings alpha back into range: -200 / -1 = 200.
  if (kernelSum < 0) {
    return {convolved(in.color, k, mix), computedLike(in.alpha, [&](int x, int y, int) {
              return mix(in.alpha.at(x, y), static_cast<int>(std::clamp<Big>(weightAt(x, y) / kernelSum, 0, 255)), 1);
            })};
  }

  const Picture alpha = computedLike(in.alpha, [&](int x, int y, int) {
    // The sharpening kernel skips the mix here: at level 25 an alpha of 200 would otherwise only
    // fall to 150, but it becomes 0 at once.
    if (k.weights == kSharpen && weightAt(x, y) < 1) return 0;
    return mix(in.alpha.at(x, y), scaled(weightAt(x, y), kernelSum, 0, 1), 1);
  });
  // Alpha comes first because the colour of a pixel without positive weight depends on it: the
  // pixel keeps its own colour if any alpha is left, and turns 0 if not. The early return also
  // keeps the division below from a zero or negative weight.
  const Picture color = computedLike(in.color, [&](int x, int y, int p) {
    const int own = in.color.at(x, y, p), step = stepOf(in.color);
    if (weightAt(x, y) <= 0) return alpha.at(x, y) ? own : 0;
    const Big sum =
        weighted(k.weights, x, y, [&](int u, int v) { return in.color.clamped(u, v, p) * in.alpha.clamped(u, v); });
    // Multiplying before dividing keeps the precision. With two weights of 1, a colour of 100 at
    // alpha 255 and one of 200 at alpha 0, this is 25500 * 2 / 255 = 200, and a divisor of 2 gives
    // 100, so the clear pixel's colour has no effect.
    return mix(own, scaled(sum * kernelSum / weightAt(x, y), k.divisor, k.offset, step), step);
  });
  return {color, alpha};
}

// Noise across a tile border, with a white corner for the largest sums, under clear, opaque and noisy alpha.
Layer subject(unsigned type) {
  const Picture grain = noise(type, 270, 9), alphaGrain = noise(R_IMG_MASK, 270, 9, 2);
  // The clear columns 30 to 39 are wider than a kernel, so from x = 32 to 37 the weighted alpha is
  // 0 for any kernel.
  return {computedLike(grain, [&](int x, int y, int p) { return x < 9 ? 255 * stepOf(grain) : grain.at(x, y, p); }),
          computedLike(alphaGrain, [&](int x, int y, int) { return x < 30   ? 255
                                                                   : x < 40 ? 0
                                                                            : alphaGrain.at(x, y); })};
}

// The destination starts with other pixels and an alpha of 77, so that whatever the effect fails
// to write, or leaves alone on purpose, can be told from the source.
Layer appliedWithAlpha(IMGMAPPARAMS* effect, const Layer& in) {
  const ImageHandle source = imageOf(in.color, in.alpha);
  const ImageHandle destination = imageOf(noise(in.color.type, in.color.width, in.color.height, 3),
                                          flat(R_IMG_MASK, in.color.width, in.color.height, {77}));
  EXPECT_EQ(runEffect(effect, source.get(), destination.get()), IMG_OK);
  return {pictureOf(destination.get()), alphaOf(destination.get())};
}

// prepare is called once per run, so that no effect is used twice.
void expectConvolution(unsigned type, const std::function<IMGMAPPARAMS*()>& prepare, const Kernel& k, const Mix& mix) {
  SCOPED_TRACE(testing::Message() << "type " << type);
  const Layer in = subject(type), actual = appliedWithAlpha(prepare(), in), expected = convolved(in, k, mix);
  EXPECT_TRUE(samePixels(applied(prepare(), in.color), convolved(in.color, k, mix)));
  EXPECT_TRUE(samePixels(actual.color, expected.color));
  EXPECT_TRUE(samePixels(actual.alpha, expected.alpha));
}

TEST(UserKernel, IsExactForAnyWeightsWithAndWithoutAlpha) {
  // For the pair at the 16-bit limit, weights adding up to 128 give at most 128 * 255 = 32640,
  // which fits a signed 16-bit number, while 129 * 255 = 32895 does not.
  const Kernel kernels[] = {
      {weightsBy([](int i) { return i * 7 % 9; }), 94},
      {weightsBy([](int i) {
         return Samples{1, 4, 6, 4, 1}[i / 5] * Samples{1, 4, 6, 4, 1}[i % 5];
       }),
       256},
      // The largest sum that 16 bits hold, and the next.
      {inner({0, 100, 0, 0, 28}), 129},
      {inner({0, 100, 0, 0, 29}), 130},
      // Negative sums round down under a power of two only.
      {inner({-3, 0, 0, 0, 2, 0, 0, 0, 2}), 4, 128},
      {inner({-3, 0, 0, 0, 2, 0, 0, 0, 2}), 3, 128},
      // Visible pixels whose weighted alpha is negative.
      {inner({0, -1, 0, -1, 5, -1, 0, -1, 0}), 1, 0, 50},
      {inner({0, -1, 0, -1, 5, -1, 0, -1, 0}), 1, 0, 0},
      {kSharpen, 1, 0, 25},
      // Sums of 0 and below.
      {inner({1, 2, 1, 0, 0, 0, -1, -2, -1}), 2, 100, 70},
      {inner({0, 0, 0, 0, -1}), 1, 255},
      {inner({-1, -1, -1, -1, -1, -1, -1, -1, -1}), 9, 255, 60},
      {weightsBy([](int i) { return i % 5 == 0 ? 3 : -2; }), 7, 40},
      {Weights{}, 1, 10},
      {kIdentity, 1, -10},
      {weightsBy([](int i) { return 1000 + i; }), 25000},
      {weightsBy([](int i) { return i == 3    ? INT_MAX
                                    : i == 12 ? INT_MAX - 5
                                    : i == 20 ? INT_MIN
                                              : 1 << 20; }),
       INT_MAX},
      {weightsBy([](int i) { return i % 2 ? -(1 << 29) : 1 << 29; }), 1 << 30, 90},
      {weightsBy([](int) { return INT_MAX; }), 1, INT_MIN},
  };
  for (const Kernel& k : kernels) {
    SCOPED_TRACE(testing::Message() << "kernel " << &k - kernels);
    for (const unsigned type : {R_IMG_CMYK, R_IMG_RGB48}) {
      const auto prepare = [&] {
        // The prep function takes a pointer to non-const weights, hence the copy. It is gone when
        // the lambda returns, before the effect runs, so the effect cannot rely on the caller's
        // array.
        Weights weights = k.weights;
        return IMGKrnUserDefinedLevelPrep(type, weights.data(), k.divisor, k.offset, 0, k.level);
      };
      expectConvolution(type, prepare, k, atLevel(k.level));
    }
  }
}

// Every sum that 16 bits hold comes from 127 times a sample plus its right neighbour. Offsets bring each stretch of
// quotients into view in turn.
TEST(UserKernel, DividesEverySixteenBitSumExactly) {
  // At an even x the sample is y and its right neighbour is x / 2, so the 512 x 256 pixels hold
  // every pair of 8-bit values.
  const Picture pairs = computed(R_IMG_GRAY, 512, 256, [](int x, int y, int) { return x % 2 ? x / 2 : y; });
  for (const int divisor : {3, 94, 127, 255}) {
    // Only quotients from -offset to 255 - offset escape the clamp. For divisor 3 the largest is
    // 32640 / 3 = 10880, and the last offset, -11008, lies beyond it.
    for (int offset = 0; offset > -(127 * 255 + 255) / divisor - 256; offset -= 256) {
      SCOPED_TRACE(testing::Message() << divisor << " " << offset);
      // Entry 7 lands at index 17, which is the pixel to the right.
      Weights weights = inner({0, 0, 0, 0, 127, 0, 0, 1, 0});
      const Picture expected = computedLike(pairs, [&](int x, int y, int) {
        const int sum = 127 * pairs.at(x, y) + pairs.clamped(x + 1, y);
        return std::clamp(sum / divisor + offset, 0, 255);
      });
      EXPECT_TRUE(
          samePixels(applied(IMGKrnUserDefinedPrep(R_IMG_GRAY, weights.data(), divisor, offset, 0), pairs), expected));
    }
  }
}

// Hosts link against these exact signatures.
static_assert(std::is_same_v<decltype(&IMGKrnUserDefinedPrep), IMGMAPPARAMS* (*)(unsigned, int*, int, int, int)>);
static_assert(
    std::is_same_v<decltype(&IMGKrnUserDefinedLevelPrep), IMGMAPPARAMS* (*)(unsigned, int*, int, int, int, int)>);

// With a last argument of 1 the destination keeps its alpha of 77 instead of taking the source's,
// and the divisor of -5 has no effect on an identity kernel.
TEST(UserKernel, IdentityCopiesTheColorsAndLeavesAlphaAlone) {
  const Layer in = subject(R_IMG_RGB48);
  Weights identity = kIdentity;
  const Layer out = appliedWithAlpha(IMGKrnUserDefinedPrep(R_IMG_RGB48, identity.data(), -5, 0, 1), in);
  EXPECT_TRUE(samePixels(out.color, in.color));
  EXPECT_TRUE(samePixels(out.alpha, flat(R_IMG_MASK, in.alpha.width, in.alpha.height, {77})));
}

// The image is source and destination at once, so the final comparison shows that neither refused
// run wrote to it.
TEST(UserKernel, ReportsWhatItCannotDo) {
  const Picture in = noise(R_IMG_PALETTED, 4, 4);
  const ImageHandle image = imageOf(in);
  EXPECT_EQ(runEffect(IMGKrnUserDefinedPrep(in.type, nullptr, 1, 0, 0), image.get(), image.get()), IMG_ERR_UNSUPPORTED);
  Weights sharpen = kSharpen;
  EXPECT_EQ(runEffect(IMGKrnUserDefinedPrep(in.type, sharpen.data(), 1, 0, 1), image.get(), image.get()),
            IMG_ERR_FAILED);
  EXPECT_TRUE(samePixels(pictureOf(image.get()), in));
}

TEST(FixedKernels, AreTheBoxAndTheRing) {
  struct Case {
    int width, height;
    Kernel kernel;
  };
  // The centre counts twice, so each divisor is the cell count plus one. An even width reaches
  // further left: 4 covers x - 2 to x + 1. A width of -1 acts as 1, and INT_MAX as 5.
  const Case boxes[] = {
      {3, 3, {inner({1, 1, 1, 1, 2, 1, 1, 1, 1}), 10}},
      {4, 2, {{0, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 2, 0, 0, 0, 1, 1, 0, 0}, 9}},
      {-1, INT_MAX, {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 1, 1}, 6}},
  };
  for (const Case& box : boxes) {
    const auto prepare = [&] { return IMGKrnJaggyDespecklePrep(R_IMG_RGB, box.width, box.height); };
    expectConvolution(R_IMG_RGB, prepare, box.kernel, atLevel(100));
  }
  const Kernel ring{{0, 1, 1, 1, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1, 1, 0, 0, 0, 1, 0, 1, 1, 1, 0}, 13};
  // A level of 0 is expected to act as 1, which lets 2 / 256 of the change through.
  expectConvolution(
      R_IMG_GRAY16, [] { return IMGKrnDiffusePrep(R_IMG_GRAY16, 0); }, ring, atLevel(1));
}

TEST(Sharpen, DropsChangesUpToItsThresholdAndShiftsAtAQuarter) {
  // Unlike atLevel(25), this rounds down: a change of -5 gives -2 instead of -1. It holds only for
  // 8-bit types at exactly level 25 without a threshold, as the neighbouring cases show.
  const Mix shifted = [](int from, int to, int) { return from + ((to - from) >> 2); };
  struct Case {
    unsigned type;
    int level, threshold;
    Mix mix;
  };
  // Out-of-range settings are expected to be limited: a level of 500 acts as 100 and a threshold
  // of -9 as 0. A threshold of INT_MAX lets no change through, which atLevel(0) expresses without
  // overflowing.
  const Case cases[] = {
      {R_IMG_RGB, 25, 0, shifted},
      {R_IMG_GRAY, 25, -9, shifted},
      {R_IMG_RGB, 25, 1, atLevel(25, 1)},
      {R_IMG_RGB, 26, 0, atLevel(26)},
      {R_IMG_RGB48, 25, 0, atLevel(25)},
      {R_IMG_RGB48, 500, 10, atLevel(100, 10)},
      {R_IMG_RGB, 100, 10, atLevel(100, 10)},
      {R_IMG_GRAY16, 100, INT_MAX, atLevel(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << &c - cases);
    expectConvolution(
        c.type, [&] { return IMGKrnSharpenPrep(c.type, c.level, c.threshold, 0); }, {kSharpen}, c.mix);
  }
}

Picture converted(const Picture& picture, unsigned type) {
  // ConvertPixels gets one pointer and one line stride per picture, so each image has to lie in a
  // single block.
  const ImageHandle from = imageOf(picture, RIP_ONE_BLOCK);
  const ImageHandle to = imageOf(noise(type, picture.width, picture.height), RIP_ONE_BLOCK);
  EXPECT_TRUE(ColorSystem::ColorConverter({}).ConvertPixels(
      RIPGetImageDataPtr(from.get(), 0, 0), RIPGetColorTypeForImageType(picture.type), RIPGetBytesPerLine(from.get()),
      RIPGetImageDataPtr(to.get(), 0, 0), RIPGetColorTypeForImageType(type), RIPGetBytesPerLine(to.get()),
      picture.width, picture.height));
  return pictureOf(to.get());
}

// The sharpened lightness of a picture's 8-bit Lab form, with that form's a and b, in the picture's own type.
Layer sharpenedLightness(const Layer& in, unsigned type) {
  const Picture lab = converted(in.color, R_IMG_LAB);
  const Layer all = appliedWithAlpha(IMGKrnSharpenPrep(R_IMG_LAB, 25, 0, 0), {lab, in.alpha});
  const Picture lightness = computedLike(lab, [&](int x, int y, int p) { return (p ? lab : all.color).at(x, y, p); });
  return {converted(lightness, type), all.alpha};
}

TEST(Sharpen, LightnessOnlyFiltersTheLOfTheLabForm) {
  for (const unsigned type : {R_IMG_LAB, R_IMG_RGB, R_IMG_CMYK}) {
    const Layer in = subject(type), expected = sharpenedLightness(in, type);
    const Layer out = appliedWithAlpha(IMGKrnSharpenPrep(type, 25, 0, 1), in);
    EXPECT_TRUE(samePixels(out.color, expected.color)) << type;
    EXPECT_TRUE(samePixels(out.alpha, expected.alpha)) << type;
  }

  // At 16 bits a sample takes the change that its 8-bit equivalent would, and one left alone keeps its low byte.
  const Layer in = subject(R_IMG_RGB48);
  const Picture bytes = computed(R_IMG_RGB, in.color.width, in.color.height,
                                 [&](int x, int y, int p) { return in.color.at(x, y, p) / 257; });
  const Layer changed = sharpenedLightness({bytes, in.alpha}, R_IMG_RGB);
  const Picture expected = computedLike(in.color, [&](int x, int y, int p) {
    // The 8-bit change is added in steps of 257: a sample of 1000 has the byte 3, and if that
    // becomes 5 the result is 1000 + 2 * 257 = 1514.
    return std::clamp(in.color.at(x, y, p) + (changed.color.at(x, y, p) - bytes.at(x, y, p)) * 257, 0, 65535);
  });
  const Layer out = appliedWithAlpha(IMGKrnSharpenPrep(R_IMG_RGB48, 25, 0, 1), in);
  EXPECT_TRUE(samePixels(out.color, expected));
  EXPECT_TRUE(samePixels(out.alpha, changed.alpha));
  // Guards against a vacuous pass: if every sample were a multiple of 257, lost low bytes would go
  // unnoticed.
  EXPECT_TRUE(std::ranges::any_of(out.color.samples, [](int sample) { return sample % 257 != 0; }));
  // One-plane types have no separate lightness, so the flag must make no difference to them.
  for (const unsigned type : {R_IMG_GRAY, R_IMG_GRAY16, R_IMG_MASK}) {
    expectConvolution(
        type, [&] { return IMGKrnSharpenPrep(type, 60, 0, 1); }, {kSharpen}, atLevel(60));
  }
}

// In a single row the index 6 reads the left neighbour, and -1 / 2 rounds down to -1, hence 127.
// The sharpened 100 becomes 900 - 815 = 85; of the change of -15 the threshold of 10 leaves -5,
// hence 95.
TEST(Kernels, AreReachedByNumber) {
  UserKernelParams lowerLeft{{0, 0, 0, 0, 0, 0, -1}, 2, 128};
  JaggyDespeckleParams line{3, 1};
  SharpenParams sharpen{100, 10};
  EXPECT_EQ(applied(IMG_EFFECT_USER_KERNEL, &lowerLeft, row(R_IMG_GRAY, {1, 50, 0})).samples, (Samples{127, 127, 103}));
  EXPECT_EQ(applied(IMG_EFFECT_JAGGY_DESPECKLE, &line, row(R_IMG_GRAY, {0, 100, 0})).samples, (Samples{25, 50, 25}));
  EXPECT_EQ(applied(IMG_EFFECT_SHARPEN, &sharpen, row(R_IMG_GRAY, {100, 105})).samples, (Samples{95, 110}));
}

}  // namespace
}  // namespace test

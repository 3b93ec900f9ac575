/*
 * Runs the black and white lens, channel mixer, photo filter and vibrance effects on small
 * pictures and compares the results with fixed colours or with slow rules in plain double
 * arithmetic. RGB samples lie in the order blue, green, red, while weights and matrices start with
 * red, so the rules reverse the order on reading and again on returning. Where a comparison is
 * exact, the order of a rule's floating point operations is part of what it states.
 */
#include <array>
#include <climits>
#include <cmath>

#include "tests/tone/color_samples.h"

namespace test {
namespace {

int toByte(double value) { return static_cast<int>(std::clamp(value, 0.0, 255.0)); }

// The destination is pure red and the source a green, so the grey that comes out shows which of
// the two was transformed. Under the black filter it is 0 either way.
TEST(Lenses, TransformTheDestinationAndNeedTheirArguments) {
  BWLensParams bw;
  ChannelMixerParams mixer{.monochrome = 1, .cmyk = 0, .mix = {30, 59, 11}};
  PhotoFilterParams filter{0, 0, 0};
  VibranceParams vibrance{0, -100};
  struct Case {
    IMGMAPPARAMS* effect;
    int grayOfRed, withoutPixels;
  };
  // Red gives 102 at 40 percent, 76 from 30 * 255 / 100 = 76.5 cut, 0 under a black filter, and 85
  // as the mean of 0, 0 and 255.
  const Case cases[] = {{IMGBWLensPrep(R_IMG_RGB, &bw), 102, IMG_ERR_MEMORY},
                        {IMGChannelMixerPrep(R_IMG_RGB, &mixer), 76, IMG_ERR_UNSUPPORTED},
                        {IMGPhotoFilterPrep(R_IMG_RGB, &filter), 0, IMG_ERR_UNSUPPORTED},
                        {IMGVibrancePrep(R_IMG_RGB, &vibrance), 85, IMG_ERR_UNSUPPORTED}};
  for (const auto& [effect, gray, withoutPixels] : cases) {
    EXPECT_EQ(effect->rowProc(nullptr, 0, nullptr, 0, nullptr, nullptr, effect), withoutPixels);
    const ImageHandle source = imageOf(row(R_IMG_RGB, {9, 99, 9})), destination = imageOf(row(R_IMG_RGB, {0, 0, 255}));
    EXPECT_EQ(runEffect(effect, source.get(), destination.get()), IMG_OK);
    EXPECT_EQ(pictureOf(destination.get()).samples, Samples(3, gray));
  }
  EXPECT_EQ(IMGVibrancePrep(R_IMG_RGB, nullptr), nullptr);
}

Samples slowBwLens(const Samples& pixel, const BWLensParams& p) {
  CLR_COLORSPEC color;
  CLR_COLORSPEC::MakeRGB(color, pixel[2], pixel[1], pixel[0]);
  WClrConvert::ConvertRGBToHSB(color, color);
  const int sector = color.GetHue() / 60;
  const double brightness = color.GetBrightness() / 255.0 * 100, saturation = color.GetSaturation() / 255.0 * 100;
  // A sector's own setting counts fully at its start and fades linearly into the next one's. Hue
  // 90 lies in sector 1 with a share of 50, so settings 1 and 2 count half each; sector 5 blends
  // into sector 0 through the modulo.
  const double share = (60 - (color.GetHue() - 60.0 * sector)) / 60 * 100;
  const double weight = (100 - share) * (p.huePercent[(sector + 1) % 6] / 100.0) + share * p.huePercent[sector] / 100;
  const double percent = weight * saturation / 100 * brightness / 100 + (100 - saturation) * brightness / 100;
  // The tint is cut to integers: hue 211.9 becomes 211, and a saturation of 63.5 percent becomes
  // 161 of 255. The percentage is clamped because settings such as 300 or -200 take it past either
  // end.
  CLR_COLORSPEC::MakeHSB(color, static_cast<int>(p.tintHue), p.tintOn ? toByte(p.tintSaturation / 100 * 255) : 0,
                         toByte(std::clamp(percent, 0.0, 100.0) / 100 * 255));
  WClrConvert::ConvertHSBToRGB(color, color);
  return {color.GetBlue(), color.GetGreen(), color.GetRed()};
}

TEST(BwLens, AgreesWithTheColorLayersHsb) {
  const Picture in = manyColors(R_IMG_RGB);
  for (BWLensParams p : {BWLensParams{}, {{300, -200, 17, INT_MAX, 100, 0}, 1, 0, 211.9, 63.5}}) {
    const Picture expected = mapped(in, [&](const Samples& pixel) { return slowBwLens(pixel, p); });
    EXPECT_TRUE(samePixels(applied(IMG_EFFECT_BW_LENS, &p, in), expected));
    p.passThrough = 1;
    EXPECT_TRUE(samePixels(applied(IMG_EFFECT_BW_LENS, &p, in), in));
  }
}

TEST(BwLens, BringsTheTintIntoRange) {
  const auto tintedWhite = [](double hue, double saturation) {
    BWLensParams p{.tintOn = 1, .tintHue = hue, .tintSaturation = saturation};
    return applied(IMGBWLensPrep(R_IMG_RGB, &p), row(R_IMG_RGB, {255, 255, 255})).samples;
  };
  // A hue of -480 wraps by two turns to 240, which is blue, and the huge saturation counts as 100
  // percent.
  EXPECT_EQ(tintedWhite(-480, 1e30), (Samples{255, 0, 0}));
  EXPECT_EQ(tintedWhite(INFINITY, NAN), (Samples{255, 255, 255}));
}

// An RGB row of the mix is three weights and a constant, a CMYK row four weights and a constant.
// Monochrome reads row 0 alone: RGB repeats its result in three samples, CMYK puts it into black
// and leaves the other inks empty.
Samples slowMix(const Samples& pixel, const ChannelMixerParams& p) {
  const auto rgb = [&](int row) {
    const int16_t* w = &p.mix[p.monochrome ? 0 : 4 * row];
    // Each term is divided on its own, since dividing the whole sum once can differ in the last
    // bit, and the truncation turns that bit into a whole level.
    return toByte(w[0] * pixel[2] / 100.0 + w[1] * pixel[1] / 100.0 + w[2] * pixel[0] / 100.0 + w[3] / 100.0 * 255);
  };
  const auto ink = [&](int row) {
    double percent = 0;
    for (int i = 0; i < 4; ++i) percent += p.mix[5 * row + i] * (pixel[i] * 100.0 / 255) / 100;
    return toByte((percent + p.mix[5 * row + 4]) * 255 / 100);
  };
  if (!p.cmyk) return {rgb(2), rgb(1), rgb(0)};
  return p.monochrome ? Samples{0, 0, 0, ink(0)} : Samples{ink(0), ink(1), ink(2), ink(3)};
}

TEST(ChannelMixer, RoundsEachTermAsADivisionWould) {
  // With round weights many sums are whole numbers, where the last bit decides.
  for (ChannelMixerParams p :
       {ChannelMixerParams{.mix = {10, 70, 20, 0, -30, 120, 30, -20, 33, 1, 57, 9, 5, 60, -3, 0, 0, 0, 100}},
        {.mix = {32767, -32768, 1, 0, 100, 0, 0, 0, 0, 0, 0, 100, -100}}}) {
    for (const unsigned type : {R_IMG_RGB, R_IMG_CMYK}) {
      const Picture in = manyColors(type);
      p.cmyk = type == R_IMG_CMYK;
      for (const int monochrome : {0, 1}) {
        p.monochrome = monochrome;
        const Picture expected = mapped(in, [&](const Samples& pixel) { return slowMix(pixel, p); });
        EXPECT_TRUE(samePixels(applied(IMG_EFFECT_CHANNEL_MIXER, &p, in), expected));
      }
      // A mixer whose cmyk flag contradicts the image type is refused when it runs. The loop sets
      // the flag afresh, so the flip does not carry over.
      p.cmyk = !p.cmyk;
      const ImageHandle image = imageOf(in);
      EXPECT_EQ(runEffect(IMGChannelMixerPrep(type, &p), image.get(), image.get()), IMG_ERR_UNSUPPORTED);
    }
  }
}

// Every colour that a plane of 2^24 pixels can hold goes through the mixer and through the rule itself: blue, green and
// red, or cyan, magenta and yellow over a few blacks.
void expectEveryColorMixed(const ChannelMixerParams& p, int black = 0) {
  // 4096 squared is 2^24, one pixel for each value of three bytes. The monochrome flag must be 0
  // here, because the two rules below pick a row per output and do not look at it.
  constexpr int kSide = 4096;
  const int planes = p.cmyk ? 4 : 3, stride = kSide * planes;
  std::vector<uint8_t> pixels(size_t(stride) * kSide);
  for (size_t i = 0; i < size_t(kSide) * kSide; ++i) {
    // The index supplies the samples from its low bytes: pixel 0x010203 gets 3, 2, 1.
    for (int plane = 0; plane < 3; ++plane) pixels[i * planes + plane] = uint8_t(i >> (8 * plane));
    if (p.cmyk) pixels[i * 4 + 3] = uint8_t(black);
  }
  const unsigned type = p.cmyk ? R_IMG_CMYK : R_IMG_RGB;
  const ImageHandle image = zeb::makeImage(type, kSide, kSide, RIP_TILED, 1, 1);
  ASSERT_TRUE(RIPSetImageData(image.get(), 0, 0, kSide, kSide, stride, pixels.data(), 0));
  ASSERT_EQ(runEffect(IMGChannelMixerPrep(type, const_cast<ChannelMixerParams*>(&p)), image.get(), image.get()),
            IMG_OK);
  std::vector<uint8_t> mixed(pixels.size());
  ASSERT_TRUE(RIPGetImageData(image.get(), 0, 0, kSide, kSide, mixed.data()));

  const auto rgb = [&](const uint8_t* pixel, int row) {
    const int16_t* w = &p.mix[4 * row];
    return toByte(w[0] * pixel[2] / 100.0 + w[1] * pixel[1] / 100.0 + w[2] * pixel[0] / 100.0 + w[3] / 100.0 * 255);
  };
  const auto ink = [&](const uint8_t* pixel, int row) {
    const int16_t* w = &p.mix[5 * row];
    double percent = 0;
    for (int i = 0; i < 4; ++i) percent += w[i] * (pixel[i] * 100.0 / 255) / 100;
    return toByte((percent + w[4]) * 255 / 100);
  };
  size_t wrong = 0;
  for (size_t i = 0; i < size_t(kSide) * kSide; ++i) {
    const uint8_t* in = &pixels[i * planes];
    const uint8_t* out = &mixed[i * planes];
    if (p.cmyk) {
      for (int row = 0; row < 4; ++row) wrong += out[row] != ink(in, row);
    } else {
      for (int row = 0; row < 3; ++row) wrong += out[2 - row] != rgb(in, row);
    }
  }
  EXPECT_EQ(wrong, 0u) << "black " << black;
}

// A sanitizer's build looks for unsafe memory and threads, for which one sweep of each layout will do.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSweepsOnce = true;
#else
constexpr bool kSweepsOnce = false;
#endif

TEST(ChannelMixer, GivesTheDoubleRuleForEveryColor) {
  // Round weights make many sums whole, constants with hundredths put them next to whole numbers, and large weights
  // reach past both ends.
  for (const ChannelMixerParams& p : {
           // Weights that sum to 100 should give a grey its own level back, so the last bit
           // decides between that level and the one below. In the last set the constant of -32768
           // holds green at 0.
           ChannelMixerParams{.mix = {80, 10, 10, 0, 20, 70, 10, 0, 10, 20, 70, 0}},
           ChannelMixerParams{.mix = {20, 95, -10, 4, 70, 25, 5, 20, -15, 30, 90, -7}},
           ChannelMixerParams{.mix = {37, 41, 22, 1, -33, 120, 13, 7, 301, -250, 49, -100}},
           ChannelMixerParams{.mix = {32767, -32768, 1, 100, 1, 1, 1, -32768, 0, 0, 0, 33}},
       }) {
    expectEveryColorMixed(p);
    if (kSweepsOnce) break;
  }
  const ChannelMixerParams inks{.cmyk = 1,
                                .mix = {20, 95, -10, 0, 0, 70, 25, 5, 10, 3, -15, 30, 90, 0, -4, 33, 33, 34, 50, 7}};
  // Sweeping four planes would take 2^32 colours, so black is tried at none, a fifth and full.
  for (const int black : {0, 51, 255}) {
    expectEveryColorMixed(inks, black);
    if (kSweepsOnce) break;
  }
}

TEST(ChannelMixer, GivesTheDoubleRuleForEveryConstantWithinThreeTimesFullScale) {
  // A constant's share of full scale comes out of double precision a hair below or above its whole hundredths, and
  // which of the two decides where a whole weighted sum lands. Greys under round weights make those sums whole.
  const Picture in = manyColors(R_IMG_RGB);
  for (int constant = -300; constant <= 300; constant += kSweepsOnce ? 7 : 1) {
    const auto k = static_cast<int16_t>(constant);
    // A constant of 20 adds 51 levels, so a grey of 100 aims at exactly 151, and an error in the
    // last bit can make it 150.
    const ChannelMixerParams p{.cmyk = 0, .mix = {80, 10, 10, k, 20, 70, 10, k, 10, 20, 70, k}};
    const Picture expected = mapped(in, [&](const Samples& pixel) { return slowMix(pixel, p); });
    EXPECT_TRUE(samePixels(applied(IMG_EFFECT_CHANNEL_MIXER, const_cast<ChannelMixerParams*>(&p), in), expected))
        << "constant " << constant;
  }
}

using Triple = std::array<double, 3>;
using Rows = std::array<Triple, 3>;

Triple times(const Rows& m, const Triple& v) {
  const auto dot = [&](const Triple& r) { return r[0] * v[0] + r[1] * v[1] + r[2] * v[2]; };
  return {dot(m[0]), dot(m[1]), dot(m[2])};
}

// `strength` is what the density curve gives.
Samples slowFilter(const Samples& pixel, const PhotoFilterParams& p, double strength) {
  const Rows toXyz{{{0.412424, 0.357579, 0.180464}, {0.212656, 0.715158, 0.0721856}, {0.0193324, 0.119193, 0.950444}}};
  const Rows toRgb{{{3.2407, -1.5373, -0.4986}, {-0.9693, 1.876, 0.0416}, {0.055, -0.204, 1.0571}}};
  // Thins the filter towards white: strength 1 keeps its colour, 0 gives 255, and 0.5 takes a
  // sample of 3 to 129. Strengths outside 0 to 1 overshoot and are clamped, so 1.1 takes that 3 to
  // 0.
  const auto thinned = [&](int c) { return toByte(c * strength + (1 - strength) * 255 + 0.5) / 255.0; };
  const Triple white = times(toXyz, {thinned(p.filterRed), thinned(p.filterGreen), thinned(p.filterBlue)});
  const Triple xyz = times(toXyz, {pixel[2] / 255.0, pixel[1] / 255.0, pixel[0] / 255.0});
  // Scales each coordinate by the filter's own, relative to white. For a white filter the factors
  // are a hair below 1, such as 0.950467 / 0.9505, and the truncation that follows can then cost a
  // level.
  const Triple rgb = times(toRgb, {xyz[0] * white[0] / 0.9505, xyz[1] * white[1], xyz[2] * white[2] / 1.089});
  return {toByte(rgb[2] * 255), toByte(rgb[1] * 255), toByte(rgb[0] * 255)};
}

// Adding 0.5 and cutting towards zero rounds to the nearest only above zero: an a of -3.7 becomes
// -3. The effect is compared exactly, so the rule has to keep this.
Samples slowLab(const Samples& pixel) {
  const auto light = [](double c) { return (c > 0.04045 ? std::pow((c + 0.055) / 1.055, 2.4) : c / 12.92) * 100; };
  const auto f = [](double u) { return u > 0.008856 ? std::pow(u, 1.0 / 3) : 7.787 * u + 16.0 / 116; };
  const Triple xyz = times({{{0.4124, 0.3576, 0.1805}, {0.2126, 0.7152, 0.0722}, {0.0193, 0.1192, 0.9505}}},
                           {light(pixel[2] / 255.0), light(pixel[1] / 255.0), light(pixel[0] / 255.0)});
  const double x = f(xyz[0] / 95.047), y = f(xyz[1] / 100), z = f(xyz[2] / 108.883);
  return {int(116 * y - 16 + 0.5), int(500 * (x - y) + 0.5), int(200 * (y - z) + 0.5)};
}

Samples slowPixelOfLab(int l, int a, int b) {
  const auto cubed = [](double f) { return std::pow(f, 3) > 0.008856 ? std::pow(f, 3) : (f - 16.0 / 116) / 7.787; };
  const auto sample = [](double v) {
    return toByte((v > 0.0031308 ? 1.055 * std::pow(v, 1 / 2.4) - 0.055 : 12.92 * v) * 255 + 0.5);
  };
  const double y = (l + 16) / 116.0;
  const Triple rgb = times({{{3.2406, -1.5372, -0.4986}, {-0.9689, 1.8758, 0.0415}, {0.0557, -0.204, 1.057}}},
                           {cubed(a / 500.0 + y) * 0.95047, cubed(y), cubed(y - b / 200.0) * 1.08883});
  return {sample(rgb[2]), sample(rgb[1]), sample(rgb[0])};
}

TEST(PhotoFilter, ScalesXyzByTheThinnedFilterColor) {
  const Picture in = manyColors(R_IMG_RGB);
  // Pairs each density with the strength it should give. The points from 96 up lie on 1 + (density
  // - 100) * 0.05, and densities out of range follow the same line: 102 gives 1.1 and -5 gives
  // -4.25.
  for (const auto& point :
       {std::pair{100, 1.0}, {97, 0.85}, {96, 0.8}, {50, 0.28125}, {7, 0.035}, {102, 1.1}, {-5, -4.25}}) {
    PhotoFilterParams p{236, 138, 3, point.first};
    const auto filtered = [&](const Samples& pixel) { return slowFilter(pixel, p, point.second); };
    EXPECT_TRUE(samePixels(applied(IMG_EFFECT_PHOTO_FILTER, &p, in), mapped(in, filtered))) << p.density;

    p.preserveLuminosity = 1;
    // Keeps the pixel's own L and takes a and b from the filtered colour, which has already been
    // cut to bytes.
    const auto relit = [&](const Samples& pixel) {
      const Samples lab = slowLab(filtered(pixel));
      return slowPixelOfLab(slowLab(pixel)[0], lab[1], lab[2]);
    };
    EXPECT_TRUE(samePixels(applied(IMG_EFFECT_PHOTO_FILTER, &p, in), mapped(in, relit))) << p.density;
  }
}

TEST(PhotoFilter, TakesOtherModelsThroughRgb) {
  for (const unsigned type : {R_IMG_CMYK, R_IMG_GRAY, R_IMG_LAB}) {
    const Picture in = noise(type, 260, 5);
    for (const int preserve : {0, 1}) {
      PhotoFilterParams p{20, 200, 240, 100, preserve};
      const auto rule = [&](const Samples& pixel) {
        // Strength is 1 because the density is 100. For these types, preserving means putting back
        // the pixel's own black or L after the conversion, and for grey it changes nothing.
        Samples out = converted(slowFilter(converted(pixel, type, R_IMG_RGB), p, 1), R_IMG_RGB, type);
        if (preserve && type == R_IMG_CMYK) out[3] = pixel[3];
        if (preserve && type == R_IMG_LAB) out[0] = pixel[0];
        return out;
      };
      EXPECT_TRUE(samePixels(applied(IMGPhotoFilterPrep(type, &p), in), mapped(in, rule)));
    }
  }
  PhotoFilterParams clear{255, 255, 255};
  const Picture gray = row(R_IMG_LAB, {140, 128, 128});
  EXPECT_TRUE(samePixels(applied(IMGPhotoFilterPrep(R_IMG_LAB, &clear), gray), gray, 1));
}

TEST(PhotoFilter, ChangesNothingAtDensityZeroOrOnAnUnknownType) {
  for (const unsigned type : {R_IMG_RGB, R_IMG_CMYK, R_IMG_LAB, R_IMG_RGB48}) {
    // The 48-bit type gets full density, so its picture stays the same because of the type, while
    // the others stay the same because their density is 0.
    PhotoFilterParams p{.density = type == R_IMG_RGB48 ? 100 : 0, .preserveLuminosity = 1};
    const Picture in = noise(type, 50, 3);
    EXPECT_TRUE(samePixels(applied(IMGPhotoFilterPrep(type, &p), in), in));
  }
}

TEST(Vibrance, GivesTheKnownColors) {
  struct Case {
    VibranceParams amounts;
    Samples in, out;
  };
  // The first three cases scale the distance from the pixel's mean of 150: an amount of 100
  // doubles it, so 100 and 200 become 50 and 250, -100 removes it, and INT_MAX pushes the samples
  // to 0 and 255.
  Case cases[] = {
      {{0, 100}, {100, 150, 200}, {50, 150, 250}},
      {{0, -100}, {100, 150, 200}, {150, 150, 150}},
      {{0, INT_MAX}, {100, 150, 200}, {0, 150, 255}},
      {{100, 0}, {100, 150, 200, 0, 0, 255}, {75, 148, 203, 0, 0, 255}},
      {{-100, 0}, {100, 150, 200}, {158, 174, 200}},
      // Skin on either side of red, with a distant target, and a hue just beyond it.
      {{90, 0}, {50, 62, 80, 62, 50, 80, 50, 77, 80}, {40, 59, 84, 60, 40, 84, 27, 78, 83}},
      // Darker than the peak, and then the other sectors.
      {{70, 0},
       {20, 31, 25, 140, 190, 90, 240, 170, 130, 120, 60, 95},
       {19, 35, 27, 133, 193, 61, 244, 158, 102, 123, 37, 90}},
      // Dark, bright and fully saturated.
      {{-65, 0}, {20, 31, 45, 10, 220, 90, 200, 0, 255}, {25, 32, 45, 82, 220, 120, 209, 89, 255}},
  };
  for (auto& [amounts, in, out] : cases) {
    EXPECT_EQ(applied(IMG_EFFECT_VIBRANCE, &amounts, row(R_IMG_RGB, in)).samples, out);
  }
}

TEST(Vibrance, OnlyTakesGreysThroughPercentages) {
  const Picture greys = computed(R_IMG_RGB, 256, 1, [](int x, int, int) { return x; });
  // Going to a percentage and back in doubles can end just below a whole level, and the cast then
  // drops one. A grey has no saturation to change, so the four settings share this expected
  // picture.
  const Picture truncated =
      computed(R_IMG_RGB, 256, 1, [](int x, int, int) { return static_cast<int>(255 * (100 * (x / 255.0) / 100)); });
  for (VibranceParams p : {VibranceParams{INT_MIN, 50}, {-40, 0}, {100, -30}, {INT_MAX, INT_MIN}}) {
    EXPECT_TRUE(samePixels(applied(IMGVibrancePrep(R_IMG_RGB, &p), greys), truncated));
  }
}

}  // namespace
}  // namespace test

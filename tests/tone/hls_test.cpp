/*
 * Checks the conversions between RGB and fixed-point HLS, and the effects built on them: HSL
 * adjustment, desaturation, extended HSL and selective colour. Slow integer rules restate each
 * step, and whole pictures in 8-bit, 48-bit and CMYK form are compared with them exactly. A turn
 * of hue is 6144, or 1024 for each sixth, and lightness and saturation run from 0 to 1024.
 * Divisions truncate, so their order decides the last level.
 */
#include <climits>

#include "tests/tone/color_samples.h"

namespace test {
namespace {

constexpr unsigned kTypes[] = {R_IMG_RGB, R_IMG_RGB48, R_IMG_CMYK};

FixedHls slowHls(int b, int g, int r, int top) {
  const int high = std::max({r, g, b}), low = std::min({r, g, b}), sum = high + low, delta = high - low;
  const int lightness = sum * 512 / top;
  // A grey has no hue, and leaving here keeps delta from being a divisor of 0 below.
  if (delta == 0) return {0, lightness, 0};
  const int hue = r == high   ? (g - b) * 1024 / delta
                  : g == high ? (b - r) * 1024 / delta + 2048
                              : (r - g) * 1024 / delta + 4096;
  // Blue 1, green 0, red 255 gives hue -1024 / 255 = -4, which wraps to 6140. Once delta is not 0,
  // neither divisor can be 0.
  return {(hue + 6144) % 6144, lightness, delta * 1024 / (lightness <= 512 ? sum : 2 * top - sum)};
}

// The 64-bit top matters: 1024 * 1024 * 65535 does not fit into 32 bits.
Samples slowPixel(const FixedHls& c, int64_t top) {
  const int l = c.lightness, s = c.saturation;
  const int high = l <= 512 ? (s + 1024) * l / 1024 : l + s - l * s / 1024, low = 2 * l - high;
  const auto channel = [&](int hue) -> int {
    hue = (hue + 6144) % 6144;
    // Over a sixth of a turn the channel climbs from low to high, stays there for two sixths,
    // falls for one and rests at low for two. Both terms carry two factors of 1024, which the
    // shift by 20 removes.
    if (hue < 1024) return ((high - low) * hue + low * 1024) * top >> 20;
    if (hue <= 3072) return high * top / 1024;
    if (hue < 4096) return ((high - low) * (4096 - hue) + low * 1024) * top >> 20;
    return low * top / 1024;
  };
  return {channel(c.hue - 2048), channel(c.hue), channel(c.hue + 2048)};
}

Samples fields(const FixedHls& c) { return {c.hue, c.lightness, c.saturation}; }

TEST(Hls, ConvertsInTruncatingIntegers) {
  EXPECT_EQ(fields(fixedHlsOf({1, 0, 255})), (Samples{6140, 512, 1024}));
  // Level 128 becomes lightness 514, and 514 * 255 / 1024 = 127.998 is cut to 127, so a round trip
  // can lose a level.
  EXPECT_EQ(pixelOf(fixedHlsOf({128, 128, 128})), (Samples{127, 127, 127}));
  for (const unsigned type : {R_IMG_RGB, R_IMG_RGB48}) {
    const Picture in = manyColors(type);
    const int top = fullScaleOf(type);
    const Picture hls = mapped(in, [&](const Samples& p) { return fields(slowHls(p[0], p[1], p[2], top)); });
    EXPECT_TRUE(samePixels(mapped(in, [&](const Samples& p) { return fields(fixedHlsOf(p, top)); }), hls));
    EXPECT_TRUE(samePixels(mapped(hls,
                                  [&](const Samples& c) {
                                    return pixelOf({c[0], c[1], c[2]}, top);
                                  }),
                           mapped(hls, [&](const Samples& c) {
                             return slowPixel({c[0], c[1], c[2]}, top);
                           })));
  }
}

TEST(Hls, BringsArgumentsIntoRange) {
  EXPECT_EQ(fields(fixedHlsOf({INT_MAX, INT_MIN, -1})), (Samples{4096, 512, 1024}));
  // The hue wraps to 4096, which is blue, and the saturation is limited to 1024.
  EXPECT_EQ(pixelOf({-6144 * 1000 - 2048, 512, INT_MAX}, 65535), (Samples{65535, 0, 0}));
}

TEST(Hls, OffsetsLeadFromOneColorToAnother) {
  const CLR_COLORSPEC from{CLR_HLS, {350, 100, 200}}, to{CLR_HLS, {10, 131, 50}};
  const auto offsets = [](const CLR_COLORSPEC& a, const CLR_COLORSPEC& b) {
    FixedHls d;
    IMGCalculateHLSAdjustments(a, b, &d.hue, &d.lightness, &d.saturation, {});
    return fields(d);
  };
  // Hue goes the short way, from 350 through 0 to 10. A rise is a percentage of the room left, 31
  // of 155, and a fall one of the level itself, 150 of 200. The way back therefore has other
  // amounts, such as -31 of 131, cut to -23.
  EXPECT_EQ(offsets(from, to), (Samples{20, 20, -75}));
  EXPECT_EQ(offsets(to, from), (Samples{-20, -23, 73}));
  EXPECT_EQ(offsets({CLR_RGB}, {CLR_GRAY}), (Samples{0, 0, 0}));
  EXPECT_EQ(offsets({CLR_RGB, {0, 255, 255}}, {CLR_RGB, {255, 0, 0}}), (Samples{180, 0, 0}));

  CLR_COLORSPEC moved;
  IMGMakeHLSAdjustments(from, &moved, 20, 20, -75, {});
  EXPECT_EQ(moved, to);
  IMGMakeHLSAdjustments({CLR_RGB, {255, 0, 0}}, &moved, -730, INT_MAX, INT_MIN, {});
  EXPECT_EQ(moved, (CLR_COLORSPEC{CLR_HLS, {350, 255, 0}}));
}

Samples lightOfInks(const Samples& inks, int top = 255) {
  const auto light = [&](int ink) { return std::max(0, top - inks[3] - inks[ink]); };
  return {light(2), light(1), light(0)};
}

// Black takes what the three inks share, so at least one of them ends at 0.
Samples inksOfLight(const Samples& bgr, int top = 255) {
  const int black = top - std::ranges::max(bgr);
  return {top - bgr[2] - black, top - bgr[1] - black, top - bgr[0] - black, black};
}

// An amount of 1024 is the whole way. Positive amounts cover a share of the room up to the
// ceiling, negative ones a share of the level: 512 takes 500 to 762, and -512 takes it to 250.
int moved(int level, int amount, int ceiling = 1024) {
  return amount > 0 ? level + (ceiling - level) * amount / 1024 : level + level * amount / 1024;
}

void shiftHueAndSaturation(FixedHls& c, int hue, int saturation) {
  // Within 102 of black or white, saturation and its ceiling shrink with the distance: at
  // lightness 51 a saturation of 1024 counts as 512. This reads the old lightness, so callers must
  // move the lightness afterwards. The hue may leave its range here, as the conversion back wraps
  // it.
  const int room = 512 - std::abs(c.lightness - 512);
  c.saturation =
      room < 102 ? moved(room * c.saturation / 102, saturation, room * 1024 / 102) : moved(c.saturation, saturation);
  c.hue += hue;
}

TEST(HslAdjustment, GivesTheKnownColors) {
  const auto adjusted = [](int hue, int saturation, int lightness, const Samples& pixels) {
    return applied(IMGAdjustHSLPrep(R_IMG_RGB, hue, saturation, lightness), row(R_IMG_RGB, pixels)).samples;
  };
  // Even with zero amounts dark colours change. Red 40 has lightness 80, so its saturation shrinks
  // to 803, high and low become 142 and 18, and the samples 35 and 4.
  EXPECT_EQ(adjusted(0, 0, 0, {51, 0, 0, 0, 0, 40, 128, 128, 128}), (Samples{50, 0, 0, 4, 4, 35, 128, 128, 128}));
  EXPECT_EQ(adjusted(INT_MIN, 0, 0, {0, 0, 255}), (Samples{255, 255, 0}));
  EXPECT_EQ(adjusted(0, -999, 0, {128, 127, 129}), (Samples{127, 127, 127}));
  EXPECT_EQ(adjusted(0, 0, INT_MAX, {9, 80, 3}), (Samples{255, 255, 255}));

  // Two blacks that look alike each keep their own inks.
  const Picture blacks = row(R_IMG_CMYK, {0, 0, 0, 255, 150, 100, 100, 255});
  EXPECT_TRUE(samePixels(applied(IMGAdjustHSLPrep(R_IMG_CMYK, 30, 20, 0), blacks), blacks));
}

TEST(HslAdjustment, FollowsTheSlowArithmetic) {
  for (const unsigned type : kTypes) {
    const Picture in = manyColors(type);
    const int top = fullScaleOf(type);
    for (const FixedHls& by : {FixedHls{30, 10, 20}, {-101, -33, -47}, {180, 0, 100}}) {
      const auto rule = [&](const Samples& pixel) {
        FixedHls c = fixedHlsOf(type == R_IMG_CMYK ? lightOfInks(pixel) : pixel, top);
        // An untouched grey skips the round trip, which would turn 128 into 127.
        if (c.hue == 0 && c.saturation == 0 && by.lightness == 0) return pixel;
        if (c.hue != 0 || c.saturation != 0) shiftHueAndSaturation(c, by.hue * 6144 / 360, by.saturation * 1024 / 100);
        c.lightness = moved(c.lightness, by.lightness * 1024 / 100);
        return type == R_IMG_CMYK ? inksOfLight(pixelOf(c)) : pixelOf(c, top);
      };
      EXPECT_TRUE(
          samePixels(applied(IMGAdjustHSLPrep(type, by.hue, by.saturation, by.lightness), in), mapped(in, rule)));
    }
  }
}

TEST(Desaturate, GivesTheGreyOfTheRoundedLightness) {
  for (const unsigned type : kTypes) {
    const Picture in = manyColors(type);
    const int top = fullScaleOf(type);
    const auto rule = [&](const Samples& pixel) {
      const auto [low, high] = std::ranges::minmax(type == R_IMG_CMYK ? lightOfInks(pixel) : pixel);
      // Rounds twice instead of cutting: a grey of 128 gives lightness 514, then (514 * 255 + 512)
      // / 1024 = 128.
      const int gray = (((low + high) * 512 + 127) / top * top + 512) / 1024;
      return type == R_IMG_CMYK ? Samples{0, 0, 0, 255 - gray} : Samples(3, gray);
    };
    EXPECT_TRUE(samePixels(applied(IMG_EFFECT_DESATURATE, nullptr, in), mapped(in, rule)));
  }
}

// The settings of the two ranges around a hue, weighted in 256ths.
int blend(const int32_t* ranges, int hue) {
  // Hue 1536 lies in range 1 with 128 parts of 256 past its start, so ranges 1 and 2 count half
  // each.
  const int range = hue / 1024, past = hue / 4 % 256;
  return past * ranges[(range + 1) % 6] + (256 - past) * ranges[range];
}

Samples slowHslExtended(const Samples& pixel, const HSLExtendedParams& p, int top) {
  const bool isCmyk = pixel.size() == 4;
  const auto light = [&](int ink) { return std::max(0, 255 - (pixel[ink] + pixel[3]) * 70 / 100); };
  FixedHls c = fixedHlsOf(isCmyk ? Samples{light(2), light(1), light(0)} : pixel, top);
  // Entry 0 applies to the whole picture, 1 to 6 to the hue ranges and 7 to greys. The blend is in
  // 256ths, hence the factor on entry 0.
  const auto amount = [hue = c.hue](const int32_t* a) {
    return std::clamp((blend(a + 1, hue) + 256 * a[0]) * 1024 / 25600, -1024, 1024);
  };
  int lightness = amount(p.lightness);
  if (c.saturation == 0) {
    // Greys get a hue of their own: -180 to 180 maps to 0 to 6144, so a setting of 0 gives 3072.
    c.hue = std::clamp(p.hue[7] * 3072 / 180 + 3072, 0, 6144);
    c.saturation = std::clamp(p.saturation[7] * 1024 / 100, 0, 1024);
    lightness = std::clamp((p.lightness[0] + p.lightness[7]) * 1024 / 100, -1024, 1024);
    if (c.hue == 0 && c.saturation == 0 && lightness == 0) return pixel;
  } else {
    // A range's 180 turns the hue by 1024, a sixth of a turn, while 180 in entry 0 turns it by
    // 3072, half a turn.
    shiftHueAndSaturation(c, std::clamp((blend(p.hue + 1, c.hue) + 768 * p.hue[0]) * 4 / 180, -3072, 3072),
                          amount(p.saturation));
  }
  c.lightness = moved(c.lightness, lightness);
  const Samples bgr = pixelOf(c, top);
  if (!isCmyk) return bgr;

  const int own = lightness > 0 ? pixel[3] - pixel[3] * lightness / 1024 : pixel[3] + -255 * lightness / 1024;
  // Black is limited by the brightest channel, so that it never exceeds the darkness that channel
  // has.
  const int black = std::min({std::clamp(own, 0, 255), 255 - bgr[0], 255 - bgr[1], 255 - bgr[2]});
  const auto ink = [&](int i) { return std::clamp((255 - bgr[i]) * 100 / 70 - black, 0, 255); };
  return {ink(2), ink(1), ink(0), black};
}

TEST(HslExtended, FollowsTheSlowArithmetic) {
  HSLExtendedParams settings[] = {
      {},
      {{150, 180, -170, 33, 0, 120, -9, 40}, {20, 95, -100, 7, -60, 0, 41, 30}, {-10, 50, -95, 0, 13, 100, -7, 35}},
      {{-140, -180, 5, 0, 77, 0, 90, -300}, {-30, 0, 0, 99, -90, 10, 0, -5}, {25, 0, -60, 90, 0, 0, 11, -25}},
  };
  for (const unsigned type : kTypes) {
    const Picture in = manyColors(type);
    for (HSLExtendedParams& p : settings) {
      const auto rule = [&](const Samples& pixel) { return slowHslExtended(pixel, p, fullScaleOf(type)); };
      EXPECT_TRUE(samePixels(applied(IMG_EFFECT_HSL_EXTENDED, &p, in), mapped(in, rule)));
    }
  }
}

TEST(HslExtended, ClampsTheCallersSettingsExceptThoseForGreys) {
  HSLExtendedParams p{{INT_MAX, 0, 0, 0, 0, 0, -181, INT_MAX}, {0, 0, 0, 0, 0, 0, 101, INT_MAX}, {0, 0, -999}};
  const Picture in = row(R_IMG_RGB, {0, 0, 255, 128, 128, 128});
  EXPECT_EQ(applied(IMGAdjustHSLExPrep(in.type, p.hue, p.saturation, p.lightness), in).samples,
            (Samples{255, 255, 0, 0, 0, 255}));
  // The settings are clamped in the caller's own arrays, but entry 7, for greys, stays as given.
  EXPECT_EQ((Samples{p.hue[0], p.hue[6], p.hue[7], p.saturation[6], p.lightness[2]}),
            (Samples{180, -180, INT_MAX, 100, -100}));

  const ImageHandle image = imageOf(in);
  EXPECT_EQ(runEffect(IMGAdjustHSLExPrep(in.type, p.hue, nullptr, p.lightness), image.get(), image.get()),
            IMG_ERR_UNSUPPORTED);
}

Samples slowSelectiveColor(const Samples& pixel, const SelectiveColorParams& p, int top) {
  const bool isCmyk = pixel.size() == 4;
  const Samples bgr = isCmyk ? lightOfInks(pixel) : pixel;
  const FixedHls c = fixedHlsOf(bgr, top);
  const int gray = bgr[2] / (top / 255);
  Samples inks = isCmyk ? pixel : inksOfLight(pixel, top);
  int* ink = inks.data();
  for (const int32_t* a : {p.cyan, p.magenta, p.yellow, p.black}) {
    // Colours blend their two hue ranges. Greys blend entry 6 at black into 7 at 128 and on
    // towards 8 at white. Any mode but 0 makes the amount relative to the ink: full amount adds
    // 127 to an ink of 128 instead of 255.
    const int64_t amount = c.saturation != 0 ? blend(a, c.hue) * top / 25600
                           : gray <= 128     ? ((128 - gray) * a[6] + gray * a[7]) * top / 12800
                                             : ((gray - 128) * a[8] + (255 - gray) * a[7]) * top / 12800;
    *ink = std::clamp<int>(*ink + (p.mode ? *ink * amount / (top + 1) : amount), 0, top);
    ++ink;
  }
  return isCmyk ? inks : lightOfInks(inks, top);
}

TEST(SelectiveColor, FollowsTheSlowArithmetic) {
  SelectiveColorParams p{{INT_MAX, -40, 13, -100, 0, 77, 20, -30, 9},
                         {-100, 8, 90, 35, -62, 0, -50, 25, 40},
                         {5, -99, -20, 60, 100, -71, 0, 45, -80},
                         {-10, 15, 0, -33, 21, INT_MIN, -90, 12, 100}};
  for (const unsigned type : kTypes) {
    const Picture in = manyColors(type);
    for (const int mode : {0, -7}) {
      p.mode = mode;
      // The effect has to run before the rule, because it clamps the settings in p, and the rule
      // reads them from there.
      const Picture out = applied(IMG_EFFECT_SELECTIVE_COLOR, &p, in);
      ASSERT_EQ((Samples{p.cyan[0], p.black[5]}), (Samples{100, -100}));
      EXPECT_TRUE(
          samePixels(out, mapped(in, [&](auto& pixel) { return slowSelectiveColor(pixel, p, fullScaleOf(type)); })));
    }
  }
}

}  // namespace
}  // namespace test

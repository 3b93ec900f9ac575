/*
 * Checks the windowed equalizer against a slow model that ranks each pixel's key, the sum of its
 * channels, within its window. The rank gives a target sum, towards which the channels are moved.
 * Both get the same noise, so the model's truncations count as much as its formula.
 */
#include <climits>
#include <cmath>

#include "tests/support/picture.h"

namespace test {
namespace {

// For odd sizes, with each window counted afresh.
Picture equalizedSlowly(const Picture& in, int width, int height) {
  // Lab is ranked by lightness alone; its colour planes keep their copied values.
  const int channels = in.type == R_IMG_LAB ? 1 : in.planes;
  const Picture keys = computed(R_IMG_GRAY16, in.width, in.height, [&](int x, int y, int) {
    int key = 0;
    for (int i = 0; i < channels; ++i) key += in.at(x, y, i);
    return key;
  });
  width = std::min(width, in.width);
  height = std::min(height, in.height);

  Picture out = in;
  for (int y = 0; y < in.height; ++y) {
    for (int x = 0; x < in.width; ++x) {
      // At an edge the window slides inwards instead of shrinking, so the rank's divisor stays the
      // same: at x = 0 a window of 31 covers columns 0 to 30.
      const int left = std::clamp(x - width / 2, 0, in.width - width);
      const int bottom = std::clamp(y - height / 2, 0, in.height - height);
      int rank = 0;
      for (int v = bottom; v < bottom + height; ++v) {
        for (int u = left; u < left + width; ++u) rank += keys.at(u, v) <= keys.at(x, y);
      }
      const float key = keys.at(x, y), standing = float(rank) / float(width * height);
      const float target = std::trunc(in.type == R_IMG_LAB ? standing * 255.0 : channels * 255 * standing);
      // The share of ratio-keeping scaling, against an equal shift of the channels, grows from
      // exp(-2.55) at black to 1 at white.
      const float share = std::exp((key / channels - 255) / 100);
      for (int i = 0; i < channels; ++i) {
        const float sample = in.at(x, y, i), scaled = key == 0 ? 0 : sample * target / key;
        out.at(x, y, i) =
            int(std::clamp(((target - key) / channels + sample) * (1 - share) + share * scaled, 0.f, 255.f));
      }
    }
  }
  return out;
}

TEST(LocalEqualize, RanksEachPixelInItsWindowWithoutSeams) {
  struct Case {
    unsigned type;
    int width, height, windowWidth, windowHeight;
  };
  // Last tiles narrower than half a window, and windows both small and large.
  const Case cases[] = {{R_IMG_RGB, 259, 20, 31, 7}, {R_IMG_CMYK, 12, 258, 3, 21},  {R_IMG_LAB, 90, 30, 5, 51},
                        {R_IMG_GRAY, 20, 9, 21, 1},  {R_IMG_RGB, 260, 47, 101, 43}, {R_IMG_GRAY, 38, 259, 35, 121}};
  for (const Case& c : cases) {
    const Picture in = noise(c.type, c.width, c.height);
    EXPECT_TRUE(samePixels(applied(IMGLocalHistPrep(c.type, c.windowWidth, c.windowHeight), in),
                           equalizedSlowly(in, c.windowWidth, c.windowHeight)))
        << &c - cases;
  }
}

TEST(LocalEqualize, TakesAnySizeForAnOddOneThatFits) {
  const Picture in = noise(R_IMG_RGB, 70, 11);
  EXPECT_TRUE(samePixels(applied(IMGLocalHistPrep(in.type, 8, INT_MIN), in), equalizedSlowly(in, 9, 1)));
  EXPECT_TRUE(samePixels(applied(IMGLocalHistPrep(in.type, INT_MAX, 4), in), equalizedSlowly(in, 71, 5)));
}

// All 9 keys tie, so the target is 765. The scaled part is 0, and the shift gives 255 * (1 -
// exp(-2.55)), about 235.1.
TEST(LocalEqualize, LiftsFlatBlackTo235) {
  EXPECT_EQ(applied(IMGLocalHistPrep(R_IMG_RGB, 3, 3), flat(R_IMG_RGB, 5, 5, {0, 0, 0})).pixel(2, 2),
            (Samples{235, 235, 235}));
}

}  // namespace
}  // namespace test

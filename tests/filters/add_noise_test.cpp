/*
 * Compares the library's noise with a slow model that draws from the same generator, one pixel at
 * a time. Both must consume the draws in the same order, since a single extra draw shifts all the
 * noise after it. The model follows one band with seed 1, so the pictures are kept small or run on
 * one processor.
 */
#include <cmath>

#include "tests/support/picture.h"

namespace test {
namespace {

CLR_COLORSPEC colorOf(unsigned type, const Samples& samples) {
  const std::vector<uint8_t> bytes(samples.begin(), samples.end());
  CLR_COLORSPEC color;
  EXPECT_TRUE(RIPSetColorSpecFromPixelEx(color, bytes.data(), type));
  return color;
}

// The x, in units of 2.25, at which erf(x) reaches `value`.
double inverseErf(double value) {
  // Bisection: the comparison picks which end moves to the middle. Values above erf(2.25), about
  // 0.9985, are out of reach and settle at the upper cap.
  double low = 0, high = 5119.0 / 5120;
  for (int i = 0; i < 30; ++i) (std::erf((low + high) / 2 * 2.25) < value ? low : high) = (low + high) / 2;
  return low;
}

// One band's noise, a pixel at a time.
class SlowNoise {
 public:
  SlowNoise(const AddNoiseParams& params, Samples color) : p_(params), color_(std::move(color)) {}

  Picture over(Picture picture) {
    // The order is tile by tile across and row by row within each, so at width 270 columns 256 to
    // 269 draw last.
    for (int left = 0; left < picture.width; left += RIP_TILE_SIDE) {
      for (int y = 0; y < picture.height; ++y) {
        for (int x = left; x < std::min(left + RIP_TILE_SIDE, picture.width); ++x) change(picture, x, y);
      }
    }
    return picture;
  }

 private:
  int draw() {
    state_ = state_ * 214013 + 2531011;
    // The remainder turns 32767 into 0, so position stays below 10240. The first draw is 41.
    return (state_ >> 16 & 32767) % 32767;
  }

  int amount(int drawn) const {
    const int strength = p_.level * 128 / 100;
    // Rounding goes down, not towards zero: at strength 89 a draw of 127 gives -0.7, which becomes
    // -1.
    if (p_.noiseKind == IMG_NOISE_UNIFORM) return static_cast<int>(std::floor((drawn % 256 - 128) * strength / 128.0));
    if (p_.noiseKind != IMG_NOISE_GAUSSIAN) {
      // Unknown kinds land here too. Of 256 steps, 234 give nothing and 11 go each way.
      return drawn / 128 < 234 ? 0 : drawn / 128 < 245 ? -255 * strength >> 8 : 255 * strength >> 8;
    }
    const int position = drawn * 5120 / 32767 * 2;
    const double exact = strength * inverseErf(position % 5120 / 5120.0) * (position < 5120 ? 1 : -1);
    return static_cast<int>(std::abs(exact) < 1 ? exact + 0.5 : exact);
  }

  void change(Picture& picture, int x, int y) {
    const int range = p_.noiseKind == IMG_NOISE_GAUSSIAN || p_.noiseKind == IMG_NOISE_UNIFORM ? 127 : 255;
    const int test = draw();
    // At density 60 and range 127 the limit is 76. A skipped pixel has still used one draw.
    if ((test & range) > p_.density * range / 100) return;
    int n = amount(p_.noiseKind == IMG_NOISE_UNIFORM ? draw() : test);
    for (int plane = 0; plane < picture.planes; ++plane) {
      int& sample = picture.at(x, y, plane);
      if (p_.colorMode == IMG_NOISE_COLOR_SINGLE) {
        // The weights add up to 255 but the divisor is 256, so even without noise 200 becomes 199.
        sample = ((255 - std::abs(n)) * sample + std::abs(n) * color_[plane]) / 256;
        continue;
      }
      if (plane > 0 && p_.colorMode == IMG_NOISE_COLOR_RANDOM) {
        n = amount(draw());
      } else if (plane > 0 && picture.type == R_IMG_LAB) {
        n = 0;
      }
      sample = std::clamp(sample + n, 0, 255);
    }
  }

  AddNoiseParams p_;
  Samples color_;
  uint32_t state_ = 1;
};

TEST(AddNoise, DrawsAndAppliesEachKindOnEachLayout) {
  const CpuCount cpus(1);
  for (const unsigned type : {R_IMG_GRAY, R_IMG_RGB, R_IMG_LAB, R_IMG_CMYK}) {
    const Picture in = noise(type, 270, 9);
    const Samples color = in.pixel(3, 3);
    for (const int kind : Samples{IMG_NOISE_GAUSSIAN, IMG_NOISE_SPIKE, IMG_NOISE_UNIFORM, -7}) {
      for (const int mode : Samples{IMG_NOISE_COLOR_INTENSITY, IMG_NOISE_COLOR_RANDOM, IMG_NOISE_COLOR_SINGLE, 5}) {
        AddNoiseParams params{kind, mode, 70, 60, colorOf(type, color)};
        EXPECT_TRUE(samePixels(applied(IMG_EFFECT_ADD_NOISE, &params, in), SlowNoise(params, color).over(in)))
            << "type " << type << ", kind " << kind << ", mode " << mode;
      }
    }
  }
}

TEST(AddNoise, ClampsLevelAndDensity) {
  const Picture grey = flat(R_IMG_GRAY, 200, 50, {128});
  const auto uniform = [&](int level, int density) {
    return applied(IMGAddNoisePrep(grey.type, IMG_NOISE_UNIFORM, IMG_NOISE_COLOR_INTENSITY, level, density, {}, {}),
                   grey);
  };
  EXPECT_TRUE(samePixels(uniform(999, 999), SlowNoise({IMG_NOISE_UNIFORM, 0, 100, 100}, {}).over(grey)));
  EXPECT_TRUE(samePixels(uniform(100, -4), SlowNoise({IMG_NOISE_UNIFORM, 0, 100, 1}, {}).over(grey)));
  EXPECT_TRUE(samePixels(uniform(-1, 100), grey));
}

}  // namespace
}  // namespace test

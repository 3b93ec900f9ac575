/*
 * Checks the lighting effect against a second computation of the same geometry in plain floating
 * point. `lit` runs the effect, `model` works out pixel by pixel what a single light should give,
 * and `gradients` supplies the relief that `model` shades with. Further tests compare the effect
 * with fixed numbers or with its own result on a related picture, and look at how it treats the
 * caller's records. The last two call the geometry helpers directly.
 */
#include <cmath>
#include <numbers>
#include <thread>

#include "tests/support/picture.h"

namespace test {
namespace {

constexpr CLR_COLORSPEC kWhite{CLR_RGB, {255, 255, 255}}, kAmber{CLR_RGB, {255, 200, 130}};

double radians(double degrees) { return degrees * std::numbers::pi / 180; }

Picture lit(const Picture& picture, LIGHTINGFXSETTINGS settings, std::vector<LIGHTSOURCETYPE> lights) {
  for (LIGHTSOURCETYPE& light : lights) {
    // Every light points at this function's own copy of the settings, so the effect has to be
    // built and applied before the function returns.
    light.settings = &settings;
    light.enabled = 1;
  }
  return applied(IMGLightingEffectsPrep(picture.type, static_cast<int>(lights.size()), lights.data(), nullptr),
                 picture);
}

// The two gradients of the luminance, with the window cut at the picture's edges.
std::pair<int, int> gradients(const Picture& picture, int x, int y) {
  // Column 0 holds the weights two pixels from the centre, column 1 those next to it. The right
  // half mirrors them with the sign turned, so ground that falls towards higher x gives a positive
  // gx.
  constexpr int kLeftHalf[5][2] = {{64, 51}, {102, 128}, {128, 256}, {102, 128}, {64, 51}};
  const auto weight = [&](int along, int across) {
    return across == 0 ? 0 : (across < 0 ? 1 : -1) * kLeftHalf[along + 2][2 - std::abs(across)];
  };
  const auto height = [&](int u, int v) {
    return picture.at(u, v, 0) + 6 * picture.at(u, v, 1) + 3 * picture.at(u, v, 2);
  };
  int gx = 0, gy = 0;
  for (int dy = -2; dy <= 2; ++dy) {
    for (int dx = -2; dx <= 2; ++dx) {
      // The weights cancel in pairs, so subtracting the centre's height changes nothing inside the
      // picture. At an edge it makes a missing neighbour count as level with the centre instead of
      // as a cliff down to zero.
      const int rise = picture.rect().contains(x + dx, y + dy) ? height(x + dx, y + dy) - height(x, y) : 0;
      gx += rise * weight(dy, dx);
      gy += rise * weight(dx, dy);
    }
  }
  return {gx / 10 / 32, gy / 10 / 32};
}

// One amber light on an RGB picture, straight from its geometry.
Picture model(const Picture& picture, const LIGHTINGFXSETTINGS& settings, const LIGHTSOURCETYPE& light) {
  const double size = std::sqrt(picture.width * picture.height), scale = size / 450;
  // At elevation 90 the axis is (0, 0, 1), whatever the azimuth.
  const double az = radians(light.azimuth), el = radians(light.elevation);
  const double axis[] = {std::sin(az) * std::cos(el), -std::cos(az) * std::cos(el), std::sin(el)};
  const double depth = std::abs(settings.bumpDepth) / 100.0, sign = settings.bumpDepth < 0 ? -1 : 1;
  return computedLike(picture, [&](int x, int y, int plane) {
    // Positions are fractions of `size`, measured from the centre and cut to whole pixels. On 300
    // by 280, size is 289.8, so posX 0.31 gives 89 and column 239.
    const double dx = x - (int(size * light.posX) + picture.width / 2), dz = light.height * scale;
    // Rows are turned over here, while `gradients` keeps the picture's own order. That is why
    // `shade` gets the y components negated and the cone test further down does not.
    const double dy = (picture.height - 1 - y) - (int(size * light.posY) + picture.height / 2 + 2);
    const double distance = std::hypot(dx, dy, dz);
    const auto shade = [&](double vx, double vy, double vz) {
      const auto [gx, gy] = gradients(picture, x, y);
      const double facing = (sign * (gx * vx + gy * vy) / 8 + vz) / std::hypot(gx / 8.0, gy / 8.0, 245.0);
      // With depth 0 this is 1 whatever the gradients are, so the cases with IMG_BUMP_NONE can go
      // through the same luminance code.
      return std::max(0.0, 1 - (facing + 1) * depth);
    };

    double strength = settings.globalIntensity * light.intensity / 10000.0;
    // Makes up for the light that shading takes away, the more so the lower the light stands.
    // Elevation 33 at depth 0.6 gives 0.6 * (1 / 0.545 - 1) + 1, about 1.5. The floor of 0.1
    // bounds the gain and also covers axes that point below the horizon.
    if (light.lightType != IMG_LIGHT_POINT) strength *= depth * (1 / std::max(axis[2], 0.1) - 1) + 1;
    if (light.lightType == IMG_LIGHT_DIRECTIONAL) {
      strength *= shade(axis[0], -axis[1], axis[2]);
    } else {
      // Full strength is reached at a distance of 100 * scale; twice as far leaves a quarter.
      strength *= shade(dx / distance, -dy / distance, -dz / distance) * std::pow(100 * scale / distance, 2);
    }
    if (light.lightType == IMG_LIGHT_SPOT) {
      const double outer = std::cos(radians(light.coneAngle / 2.0));
      const double inner = std::cos(radians(light.coneAngle * light.focus / 200.0));
      // Runs from 0 at the outer cone to 1 at the inner one. Cone 70 with focus 35 fades between
      // 35 and 12.25 degrees off the axis. At focus 100 both cosines are equal and the division
      // gives an infinity of either sign, which the next two lines turn into a hard edge.
      const double inward = ((axis[0] * dx + axis[1] * dy + axis[2] * dz) / distance - outer) / (inner - outer);
      if (inward < 0) return 0;
      // Eases the fade: halfway in, the light already has 0.75 of its strength.
      strength *= inward > 1 ? 1 : inward * (2 - inward);
    }
    const int sample = picture.at(x, y, plane);
    const double sum = (sample + (255 - sample) * light.pushToWhite / 100.0) * strength * kAmber.GetRGB()[plane] / 255;
    // Contrast stretches around 128, so at 20 a sum of 200 becomes 214.4, and the result is cut
    // down, not rounded.
    return int(std::clamp(sum + (sum - 128) * settings.contrast / 100, 0.0, 255.0));
  });
}

TEST(Lighting, EachKindOfLightFollowsItsGeometry) {
  const Picture picture = noise(R_IMG_RGB, 300, 280);
  const std::pair<LIGHTINGFXSETTINGS, LIGHTSOURCETYPE> cases[] = {
      {{IMG_BUMP_LUMINANCE, 60, 20, 90}, {0, 0, kAmber, IMG_LIGHT_DIRECTIONAL, 0, 125, 33, 110, 0, 1, 15}},
      {{IMG_BUMP_LUMINANCE, -45, 0, 100}, {0.31f, -0.37f, kAmber, IMG_LIGHT_POINT, 170, 0, 0, 410}},
      {{IMG_BUMP_LUMINANCE, 30, 0, 100}, {-0.2f, 0.1f, kAmber, IMG_LIGHT_SPOT, 210, 50, 48, 700, 70, 35, 7}},
      // Wider than a half space and pointing away: dark in the middle, lit again on the far side.
      {{IMG_BUMP_NONE, 0, 0, 100}, {0.1f, 0.05f, kAmber, IMG_LIGHT_SPOT, 80, 20, -70, 900, 250, 100, 3}},
      {{IMG_BUMP_NONE, 0, 0, 100}, {0.1f, 0.05f, kAmber, IMG_LIGHT_SPOT, 80, 100, -40, 900, 230, 50, 3}},
  };
  for (const auto& [settings, light] : cases) {
    EXPECT_TRUE(samePixels(lit(picture, settings, {light}), model(picture, settings, light)))
        << "type " << light.lightType << ", cone " << light.coneAngle;
  }
}

TEST(Lighting, LightsAddUpFromBlack) {
  const Picture greys = row(R_IMG_GRAY, {0, 100, 255});
  const LIGHTINGFXSETTINGS plain{IMG_BUMP_NONE, 0, 80, 100};
  const LIGHTSOURCETYPE ambient{0, 0, kWhite, IMG_LIGHT_AMBIENT, 0, 0, 0, 100}, unknown{0, 0, kWhite, 9, 0, 0, 0, 100};
  const LIGHTSOURCETYPE half{0, 0, kWhite, IMG_LIGHT_DIRECTIONAL, 0, 0, 90, 50};
  EXPECT_EQ(lit(greys, plain, {}).samples, (Samples{0, 0, 0}));
  // The light of unknown type adds nothing. The contrast of 80 is expected to leave these sums
  // alone, as it would otherwise pull 100 down to about 78.
  EXPECT_EQ(lit(greys, plain, {ambient, unknown}).samples, (Samples{0, 99, 253}));
  // Half a light adds 50 to the 99 of the ambient one, and the brightest sample stops at 255.
  EXPECT_EQ(lit(greys, plain, {ambient, half}).samples, (Samples{0, 149, 255}));
}

TEST(Lighting, TakesItsReliefFromTheChosenByteAlsoFarFromTheOrigin) {
  const Picture grey = noise(R_IMG_GRAY, 40000, 5);
  const Picture green = computed(R_IMG_RGB, 40000, 5, [&](int x, int y, int p) { return p == 1 ? grey.at(x, y) : 9; });
  const LIGHTSOURCETYPE light{0, 0, kWhite, IMG_LIGHT_DIRECTIONAL, 0, 90, 40, 100};
  const Picture fromGreen = lit(green, {IMG_BUMP_SECOND_BYTE, 50, 0, 100}, {light});
  const Picture expected = computedLike(grey, [&](int x, int y, int) { return fromGreen.at(x, y, 1); });
  // A grey picture has a single byte, so asking for the third must give the same relief as that
  // byte does.
  EXPECT_TRUE(samePixels(lit(grey, {IMG_BUMP_THIRD_BYTE, 50, 0, 100}, {light}), expected));
  // The third byte of `green` is a constant 9 and therefore flat, which proves that the choice of
  // byte matters on three planes.
  EXPECT_FALSE(samePixels(lit(green, {IMG_BUMP_THIRD_BYTE, 50, 0, 100}, {light}), fromGreen));
}

TEST(Lighting, TheLuminanceOfOnePlaneCountsInTenths) {
  // So does the blue of three planes.
  const Picture grey = noise(R_IMG_GRAY, 20, 12);
  const Picture blue = computed(R_IMG_RGB, 20, 12, [&](int x, int y, int p) { return p == 0 ? grey.at(x, y) : 0; });
  const LIGHTINGFXSETTINGS settings{IMG_BUMP_LUMINANCE, 50, 0, 100};
  const LIGHTSOURCETYPE light{0, 0, kWhite, IMG_LIGHT_DIRECTIONAL, 0, 70, 40, 100};
  const Picture fromBlue = lit(blue, settings, {light});
  EXPECT_TRUE(samePixels(lit(grey, settings, {light}),
                         computedLike(grey, [&](int x, int y, int) { return fromBlue.at(x, y, 0); })));
}

TEST(Lighting, ClampsTheCallersRecordsAndLeavesThePictureAloneIfTheyAreOfNoUse) {
  const Picture picture = noise(R_IMG_RGB, 300, 4);
  const ImageHandle image = imageOf(picture);
  const auto resultOf = [&](LIGHTSOURCETYPE* light) {
    return runEffect(IMGLightingEffectsPrep(R_IMG_RGB, 1, light, nullptr), image.get(), image.get());
  };
  LIGHTINGFXSETTINGS settings{IMG_BUMP_NONE, -400, 0, 100};
  LIGHTSOURCETYPE closedSpot{0, 0, kWhite, IMG_LIGHT_SPOT, 10, 0, 90, 100, 0, 500, 0, nullptr, 1};
  EXPECT_EQ(resultOf(nullptr), IMG_ERR_UNSUPPORTED);
  EXPECT_EQ(resultOf(&closedSpot), IMG_ERR_UNSUPPORTED);
  closedSpot.settings = &settings;
  // Now the records are usable, but a cone of 0 degrees lights nothing. The values out of range
  // have been clamped in the caller's own records all the same.
  EXPECT_EQ(resultOf(&closedSpot), IMG_ERR_FAILED);
  EXPECT_EQ(closedSpot.focus, 100);
  EXPECT_EQ(settings.bumpDepth, -100);
  EXPECT_TRUE(samePixels(pictureOf(image.get()), picture));
}

// The thread sanitizer sees it if the Prep writes back what it did not change.
TEST(Lighting, ThreadsPrepareFromTheSameLightsAtOnce) {
  LIGHTINGFXSETTINGS settings{IMG_BUMP_NONE, 50, 0, 100};
  // Every value is within its range, so nothing needs clamping and both threads may read the
  // records without a lock.
  LIGHTSOURCETYPE light{0, 0, kWhite, IMG_LIGHT_SPOT, 10, 0, 90, 100, 60, 40, 0, &settings, 1};
  const auto prepare = [&] {
    for (int i = 0; i < 100; ++i) IMGDeleteParams(IMGLightingEffectsPrep(R_IMG_RGB, 1, &light, nullptr));
  };
  std::thread other(prepare);
  prepare();
  other.join();
  EXPECT_EQ(std::pair(light.focus, settings.bumpDepth), std::pair(40, 50));
}

// A column d pixels from the light is inside if (rowDot + dirX * d) / sqrt(rowDist2 + d * d)
// reaches cosOuter. In the first case 5 / sqrt(75 + d * d) >= 0.5 holds up to d = 5, hence 45 to
// 55. With IMG_SPAN_TEST_EACH the two ends enclose the dark part instead. In the last case the
// ends lie beyond the range of an int and must still be cut to the row.
TEST(LightGeometry, FindsTheSpanOfARowInsideACone) {
  struct Case {
    double rowDot, rowDist2, dirX;
    int lightX;
    double cosOuter;
    Samples answer;
  };
  const Case cases[] = {
      {5, 75, 0, 50, 0.5, {IMG_SPAN_COLUMNS, 45, 55}},      {5, 75, 0, 3, 0.5, {IMG_SPAN_COLUMNS, 0, 8}},
      {5, 75, 0, 50, -0.5, {IMG_SPAN_COLUMNS, 0, 100}},     {0, 1, 0, 50, 0.5, {IMG_SPAN_NONE, -1, -1}},
      {-5, 75, 0, 50, -0.5, {IMG_SPAN_TEST_EACH, 45, 55}},  {-10, 400, 0.5, 50, 0, {IMG_SPAN_COLUMNS, 70, 100}},
      {1e12, 1e24, 0, 50, 0.5, {IMG_SPAN_COLUMNS, 0, 100}},
  };
  for (const Case& c : cases) {
    int left = -1, right = -1;
    const int kind = GetScanLineEndpoints(&left, &right, c.rowDot, c.rowDist2, c.dirX, c.lightX, c.cosOuter, 101);
    EXPECT_EQ((Samples{kind, left, right}), c.answer);
  }
}

TEST(LightGeometry, GivesScaleAndDirection) {
  LIGHTSOURCETYPE light{.azimuth = 60, .elevation = 30};
  double direction[3];
  CalcSourceDirVector(&light, direction);
  EXPECT_NEAR(direction[0], 0.75, 1e-12);
  EXPECT_NEAR(direction[1], -std::sqrt(3) / 4, 1e-12);
  EXPECT_NEAR(direction[2], 0.5, 1e-12);
  // The product of the sides, 8.1e9, does not fit in 32 bits; its root over 450 is 200.
  EXPECT_EQ(LFXGetScaleFactorOther(&light, 90000, 90000), 200);
}

}  // namespace
}  // namespace test

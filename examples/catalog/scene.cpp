// A lake under hills, with balloons in the sky. Positions run from 0 to 1 up the picture, and at that scale across it.

#include "examples/catalog/scene.h"

#include <zebplatform/support/handles.h>
#include <zebplatform/support/pixels.h>
#include <zebplatform/support/tile_walk.h>

#include <algorithm>
#include <cmath>

#include "examples/catalog/scatter.h"

namespace catalog {
namespace {

// Samples on a scale of 0 to 255, kept as floats. They may stray outside it until paintScene
// saturates them.
struct Color {
  float red, green, blue;

  Color operator*(float k) const { return {red * k, green * k, blue * k}; }
};

float mix(float a, float b, float t) { return a + (b - a) * t; }

// Clamps t, so callers can pass steep ramps that overshoot at both ends and get flat areas of
// either colour there.
Color mix(Color a, Color b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {mix(a.red, b.red, t), mix(a.green, b.green, t), mix(a.blue, b.blue, t)};
}

// Blends the scatter values at the four grid corners around the point, so the result also lies
// between 0 and 1.
float smoothNoise(float x, float y) {
  // A cast drops the fraction towards zero, so the shift by 4096 turns it into rounding down for
  // negative x as well: -0.5 gives -1, not 0. The ripples in sceneAt can push x just below zero.
  const int ix = static_cast<int>(x + 4096) - 4096, iy = static_cast<int>(y + 4096) - 4096;
  // This curve is level at 0 and 1, so no creases show along the grid lines.
  const auto ease = [](float t) { return t * t * (3 - 2 * t); };
  const float tx = ease(x - static_cast<float>(ix)), ty = ease(y - static_cast<float>(iy));
  return mix(mix(scatter(ix, iy), scatter(ix + 1, iy), tx), mix(scatter(ix, iy + 1), scatter(ix + 1, iy + 1), tx), ty);
}

// Adds finer and finer noise at falling strength. The weights 8, 4, 2 and 1 sum to 15, which keeps
// the result between 0 and 1.
float texture(float x, float y) {
  return (8 * smoothNoise(x, y) + 4 * smoothNoise(2.3f * x, 2.3f * y) + 2 * smoothNoise(5.1f * x, 5.1f * y) +
          smoothNoise(13 * x, 13 * y)) /
         15;
}

struct Balloon {
  float x, y, radius;
  Color first, second;
};

constexpr Balloon kBalloons[] = {{0.36f, 0.70f, 0.17f, {225, 40, 45}, {250, 215, 60}},
                                 {0.78f, 0.80f, 0.09f, {190, 50, 180}, {245, 240, 235}},
                                 {1.08f, 0.66f, 0.12f, {30, 180, 190}, {30, 50, 160}}};

// Tries the layers from front to back and returns the first that covers the point: balloons, near
// hills, far hills, then sky. Changing the order changes what hides what.
Color aboveWater(float x, float y) {
  for (const Balloon& b : kBalloons) {
    const float v = (y - b.y) / b.radius, u = (x - b.x) / b.radius;
    if (std::abs(u) > 1 || v > 1 || v < -1.5f) continue;
    // In units of the radius, the envelope is a circle down to v = -0.6, where its half width is
    // 0.8. A straight taper takes over from that same 0.8, so the outline has no step.
    const float reach = v > -0.6f ? std::sqrt(1 - v * v) : 0.8f + (v + 0.6f);
    // The basket. Between it and the envelope, from -1.3 to -1.22, the background shows through.
    if (v < -1.3f && std::abs(u) < 0.12f) return {70, 45, 25};
    // Past this test reach is above zero and u / reach lies strictly between -1 and 1, as the
    // division and asin below need.
    if (v < -1.22f || std::abs(u) >= reach) continue;
    // The arcsine makes the stripes narrow towards the sides, as on a round body. Adding 10.5
    // keeps the number positive, from about 6.4 to 14.6, so the remainder is 0 or 1.
    const bool isEvenGore = static_cast<int>(std::asin(u / reach) * 2.6f + 10.5f) % 2 == 0;
    return (isEvenGore ? b.first : b.second) * (0.82f - 0.22f * u + 0.12f * v);
  }
  if (y < 0.28f + 0.16f * texture(3 * x, 7))
    return mix({15, 45, 20}, {130, 170, 60}, 2 * texture(40 * x, 50 * y) - 0.5f);
  if (y < 0.34f + 0.34f * texture(2.5f * x, 3)) {
    return mix({70, 75, 105}, {240, 235, 240}, 5 * (y - 0.5f) + 2 * texture(18 * x, 12 * y) - 0.8f);
  }
  const Color sky = mix({255, 195, 140}, {50, 110, 210}, (y - 0.4f) * 1.9f);
  return mix(sky, {255, 252, 248}, 4 * texture(3 * x, 9 * y) - 2.1f);
}

Color sceneAt(float x, float y) {
  constexpr float kShore = 0.27f;
  if (y >= kShore) return aboveWater(x, y);
  const float wave = smoothNoise(14 * x, 170 * y) - 0.5f;
  // Mirrors the view above the shore, squeezed 2.2 times: y = 0.17 shows what stands at 0.49. The
  // height passed on is never below the shore. The wave shifts the reflection sideways and varies
  // how much water colour covers it.
  return mix(aboveWater(x + 0.03f * wave, kShore + 2.2f * (kShore - y)), {10, 45, 80}, 0.4f + 0.2f * wave);
}

}  // namespace

Image paintScene(int width, int height) {
  constexpr int kResolution = 300 * RIP_RESOLUTION_PER_DPI;
  zeb::ImageHandle image = zeb::makeImage(R_IMG_RGB, width, height, RIP_TILED, kResolution, kResolution);
  // Both axes are divided by the height, so shapes keep their proportions and a wider picture
  // shows more of the scene on the right.
  const float scale = 1.0f / static_cast<float>(height);
  for (const zeb::Block group : zeb::TileWalk(image.get(), RIPGetImageRect(image.get()), RIP_WALK_WRITE)) {
    for (int y = group.rect.bottom; y <= group.rect.top; ++y) {
      for (int x = group.rect.left; x <= group.rect.right; ++x) {
        const Color color = sceneAt(static_cast<float>(x) * scale, static_cast<float>(y) * scale);
        // Adds grain of -5 to 5. The first draw is shared by the three planes and varies
        // brightness, while the second differs by plane and varies colour.
        const auto grainy = [&](float sample, int plane) {
          return zeb::saturate(sample + 6 * scatter(x, y) + 4 * scatter(3 * x + plane, -y) - 5);
        };
        uint8_t* pixel = group.at(x, y);
        pixel[zeb::kBlue] = grainy(color.blue, zeb::kBlue);
        pixel[zeb::kGreen] = grainy(color.green, zeb::kGreen);
        pixel[zeb::kRed] = grainy(color.red, zeb::kRed);
      }
    }
  }
  return Image(image.release());
}

}  // namespace catalog

// Pictures with alpha, for the tests of several blurs.
#pragma once

#include "tests/support/picture.h"

namespace test {

/// Noise of which about a third is transparent and a third opaque.
inline Picture patchyAlpha(int width, int height) {
  const Picture grain = noise(R_IMG_MASK, width, height, 7);
  return computedLike(grain, [&](int x, int y, int) { return std::clamp(3 * grain.at(x, y) - 255, 0, 255); });
}

/// A picture and an alpha whose bottom-left pixel lies at (left, bottom).
struct Layer {
  bool covers(int x, int y) const { return alpha.rect().contains(x - left, y - bottom); }
  int alphaAt(int x, int y) const {
    return covers(x, y) && color.rect().contains(x, y) ? alpha.at(x - left, y - bottom) : 0;
  }

  Picture color;
  Picture alpha;
  int left = 0;
  int bottom = 0;
};

/// The alpha of the destination that `appliedToLayer` starts with; its colour is the source's.
inline constexpr int kAlphaBefore = 99;

/// What an effect, which it deletes, makes of a layer, in a destination that has alpha all over.
inline Layer appliedToLayer(IMGMAPPARAMS* effect, const Layer& layer) {
  const ImageHandle source = imageOf(layer.color, layer.alpha, layer.left, layer.bottom);
  const ImageHandle destination =
      imageOf(layer.color, flat(R_IMG_MASK, layer.color.width, layer.color.height, {kAlphaBefore}));
  EXPECT_EQ(runEffect(effect, source.get(), destination.get()), IMG_OK);
  return {pictureOf(destination.get()), alphaOf(destination.get())};
}

inline testing::AssertionResult sameLayers(const Layer& actual, const Layer& expected) {
  if (auto alpha = samePixels(actual.alpha, expected.alpha); !alpha) return alpha << " in the alpha";
  return samePixels(actual.color, expected.color);
}

}  // namespace test

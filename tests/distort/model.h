// The distortions' sampling in slow, obvious arithmetic, and a run to hold against it.
#pragma once

#include <array>
#include <optional>

#include "tests/support/picture.h"

namespace test {

struct Spot {
  double x;
  double y;
};

struct Pixel {
  Samples color;
  int alpha = 0;
};

/// A run over the whole of some noise that spans four tiles, into other noise.
struct Setting {
  explicit Setting(unsigned type, bool withAlpha = false, int width = 290, int height = 270);

  /// With bounds inside the image, and a region that stops short of them on the left and at the top.
  Setting narrowed() const;
  ImageHandle sourceImage() const;
  /// Runs an effect, which it deletes, and expects `rule`'s pixels.
  void expect(IMGMAPPARAMS* effect, const std::function<Pixel(int x, int y)>& rule) const;

  /// Applies the edge policy to a position in whole pixels and 64ths; false for the fill colour.
  bool keepInRegion(int& x, int& y, int& right, int& up) const;
  Samples blend(int x, int y, int right, int up) const;
  Pixel blendWithAlpha(int x, int y, int right, int up, const tagRECT& limit) const;
  /// Pixel (x, y) sampled at a point. `limit` is for the blend with alpha, if not the region.
  Pixel byPoint(int x, int y, Spot at, int maxFraction = 63, std::optional<tagRECT> limit = {}) const;
  Pixel byArea(const std::array<Spot, 4>& corners) const;

  Picture source, before, alpha;
  bool hasAlpha;
  tagRECT bounds, region;
  Samples fill;
};

/// Every plane count, nearest and blended, with and without alpha and narrower rectangles.
std::vector<Setting> settings();

}  // namespace test

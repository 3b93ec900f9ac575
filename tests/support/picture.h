// Pictures as plain arrays of numbers, and the short ways to run an effect on one.
#pragma once

#include <gtest/gtest.h>
#include <zebimg/effects.h>
#include <zebplatform/support/handles.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "examples/catalog/catalog.h"

namespace test {

using catalog::Effect;
using catalog::wholeRun;
using zeb::ImageHandle;
using Samples = std::vector<int>;

/// Samples in memory order (blue first), bottom row first; a one-bit pixel is 0 or 1.
struct Picture {
  unsigned type = R_IMG_GRAY;
  int width = 0;
  int height = 0;
  int planes = 1;
  Samples samples;

  int& at(int x, int y, int plane = 0) { return samples[(size_t(y) * width + x) * planes + plane]; }
  int at(int x, int y, int plane = 0) const { return samples[(size_t(y) * width + x) * planes + plane]; }
  /// With the edge pixels repeated outward.
  int clamped(int x, int y, int plane = 0) const {
    return at(std::clamp(x, 0, width - 1), std::clamp(y, 0, height - 1), plane);
  }
  Samples pixel(int x, int y) const;
  tagRECT rect() const { return tagRECT::at(0, 0, width, height); }
};

using SampleRule = std::function<int(int x, int y, int plane)>;

Picture computed(unsigned type, int width, int height, const SampleRule& rule);
/// A picture of another's type and size.
Picture computedLike(const Picture& model, const SampleRule& rule);
Picture flat(unsigned type, int width, int height, const Samples& pixel);
/// One row with these samples.
Picture row(unsigned type, const Samples& samples);
/// Samples over the type's whole range.
Picture noise(unsigned type, int width, int height, unsigned seed = 1);

/// An image at 300 dpi. A paletted one owns a palette of 256 different colours.
/// An image of the catalog's, held as the tests hold theirs.
inline ImageHandle owned(catalog::Image image) { return ImageHandle(image.release()); }

ImageHandle imageOf(const Picture& picture, int layout = RIP_TILED);
/// The same with an alpha image whose bottom-left pixel lies at (x, y).
ImageHandle imageOf(const Picture& picture, const Picture& alpha, int x = 0, int y = 0, int layout = RIP_TILED);
/// A fresh tiled image, all zeros, made just after a tiled picture of the same size whose every sample was `marker` was
/// destroyed, so that its tiles may be given that picture's memory.
ImageHandle freshAfterMarker(unsigned type, int width, int height, int marker);
Picture pictureOf(const _RIMAGE* image);
Picture alphaOf(const _RIMAGE* image);

/// Names the first difference, and says how many there are.
testing::AssertionResult samePixels(const Picture& actual, const Picture& expected, int tolerance = 0);

/// Runs a prepared effect, which it deletes, over two whole images and answers the result.
int runEffect(IMGMAPPARAMS* effect, _RIMAGE* source, _RIMAGE* destination, IMGPROGRESS* progress = nullptr);
/// What an effect, which it deletes, makes of a picture; the destination starts as a copy. The run must succeed.
Picture applied(IMGMAPPARAMS* effect, const Picture& source);
/// The same by number.
Picture applied(IMG_EFFECT effect, void* params, const Picture& source);

/// Sets the processor count while it lives.
class CpuCount {
 public:
  explicit CpuCount(int count) { MTSetCPUCount(count); }
  ~CpuCount() { MTSetCPUCount(0); }
};

/// A progress record that calls a function.
class Progress : public IMGPROGRESS {
 public:
  using Listener = std::function<bool(uint32_t done, uint32_t total)>;

  Progress(uint32_t tickCount, Listener listener)
      : IMGPROGRESS{forward, reinterpret_cast<uint64_t>(this), tickCount}, listener_(std::move(listener)) {}
  Progress(const Progress&) = delete;

 private:
  static int32_t forward(uint32_t done, uint32_t total, uint64_t self) {
    return reinterpret_cast<Progress*>(self)->listener_(done, total);
  }

  Listener listener_;
};

}  // namespace test

// What the gallery holds images with, and how it turns a call that failed into an exception. Like any host, it has
// only the installed headers to build these from.
#pragma once

#include <zebplatform/raster.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace gallery {

struct DestroyImage {
  void operator()(_RIMAGE* image) const { RIPDestroyImage(image); }
};
using Image = std::unique_ptr<_RIMAGE, DestroyImage>;

/// Answers `result`, or throws when it is zero or null.
template <class Result>
Result check(Result result, const std::string& what) {
  if (!result) throw std::runtime_error(what + " failed");
  return result;
}

/// A new image of zero bytes at 300 dpi.
inline Image newImage(unsigned type, int width, int height, int layout = RIP_TILED) {
  constexpr int kResolution = 300 * RIP_RESOLUTION_PER_DPI;
  return Image(
      check(RIPCreateImageEx2(type, width, height, kResolution, kResolution, layout, nullptr, nullptr, nullptr),
            "making an image"));
}

}  // namespace gallery

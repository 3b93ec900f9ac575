#pragma once

#include <zebplatform/palette.h>

#include <memory>
#include <span>

namespace zeb {

/// Turns the RGB rows of a block into palette indices, from the bottom row up.
class Ditherer {
 public:
  virtual ~Ditherer() = default;

  /// Renders the row whose first pixel lies at (left, y) of the destination.
  virtual void render(std::span<uint8_t> indices, const uint8_t* rgb, int left, int y) = 0;
};

/// One for a `RIP_RENDER_TYPE` and rows of `width` pixels.
std::unique_ptr<Ditherer> makeDitherer(int renderType, const __RPALETTE& palette, int width);

}  // namespace zeb

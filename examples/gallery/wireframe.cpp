#include "examples/gallery/wireframe.h"

#include <algorithm>
#include <stdexcept>

namespace gallery {
namespace {

constexpr int kLongerSide = 480;

// A bitmap's rows count from the top, an image's from the bottom.
zeb::ImageHandle imageOf(HBITMAP bitmap) {
  BITMAP bits;
  zeb::require(GetObjectW(bitmap, sizeof bits, &bits));
  const int width = bits.bmWidth, height = bits.bmHeight;
  zeb::ImageHandle image = zeb::makeImage(R_IMG_GRAY, width, height);
  for (int row = 0; row < height; ++row) {
    zeb::require(RIPSetImageData(image.get(), 0, height - 1 - row, width, 1, width, bits.bmBits + row * width, 0));
  }
  return image;
}

}  // namespace

void showWireframe(Album& album, const catalog::Entry& entry, catalog::Call& call) {
  if (!entry.wireframe) return;
  const auto scaled = [&](int64_t side) {
    return std::max(static_cast<int>(side * kLongerSide / std::max(call.width, call.height)), 1);
  };
  const zeb::Handle<DrawingObject, DeleteObject> bitmap(CreateMemoryBitmap(scaled(call.width), scaled(call.height)));
  if (!entry.wireframe(call, bitmap.get())) throw std::runtime_error(entry.name + " drew no wireframe");
  album.add(entry.name + "_wireframe", imageOf(bitmap.get()).get());
}

}  // namespace gallery

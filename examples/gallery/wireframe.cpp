/*
 * Draws an effect's preview grid into a bitmap in memory, copies that into a gray image and writes
 * it to the album. The bitmap is released on return or on a throw.
 */
#include "examples/gallery/wireframe.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "examples/gallery/host.h"

namespace gallery {
namespace {

constexpr int kLongerSide = 480;

struct DeleteBitmap {
  void operator()(HBITMAP bitmap) const { DeleteObject(bitmap); }
};

// A bitmap's rows count from the top, an image's from the bottom.
Image imageOf(HBITMAP bitmap) {
  BITMAP bits;
  check(GetObjectW(bitmap, sizeof bits, &bits), "describing a bitmap");
  const int width = bits.bmWidth, height = bits.bmHeight;
  Image image = newImage(R_IMG_GRAY, width, height);
  for (int row = 0; row < height; ++row) {
    // Bitmap row 0 lands in the image's highest row, `height - 1`.
    check(RIPSetImageData(image.get(), 0, height - 1 - row, width, 1, width, bits.bmBits + row * width, 0),
          "copying a bitmap");
  }
  return image;
}

}  // namespace

std::optional<Figure> showWireframe(const Album& album, const catalog::Entry& entry, catalog::Call& call) {
  if (!entry.wireframe) return std::nullopt;
  const auto scaled = [&](int64_t side) {
    // The longer side becomes 480 and the other keeps the proportion: 640 by 480 gives 480 by 360.
    // A very thin picture, such as 4000 by 2, would round to 0 and gets 1.
    return std::max(static_cast<int>(side * kLongerSide / std::max(call.width, call.height)), 1);
  };
  const std::unique_ptr<DrawingObject, DeleteBitmap> bitmap(
      CreateMemoryBitmap(scaled(call.width), scaled(call.height)));
  if (!entry.wireframe(call, bitmap.get())) throw std::runtime_error(entry.name + " drew no wireframe");
  const std::string words = spaced(entry.name);
  return album.write(entry.name + "_wireframe", imageOf(bitmap.get()).get(), words + " wireframe",
                     "The bent grid that previews " + words);
}

}  // namespace gallery

/*
 * Reads and writes PNG files through libpng's simplified interface, with plain blue, green, red
 * bytes on both sides. A `Png` carries the state of one file, turns libpng's failures into
 * exceptions that name the path, and frees what libpng holds on every way out.
 */
#include "examples/gallery/png_file.h"

#include <png.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace gallery {
namespace {

// A negative stride tells libpng that our rows run from the bottom up.
class Png : public png_image {
 public:
  explicit Png(std::filesystem::path path) : png_image{.version = PNG_IMAGE_VERSION}, path_(std::move(path)) {}
  ~Png() { png_image_free(this); }

  void check(int done) const {
    if (!done) throw std::runtime_error(path_.string() + ": " + message);
  }

 private:
  std::filesystem::path path_;
};

}  // namespace

Image readPng(const std::filesystem::path& path) {
  Png png(path);
  png.check(png_image_begin_read_from_file(&png, path.c_str()));
  // Set after the header is read, since that step fills in the file's own format. Without an alpha
  // channel here, libpng blends transparency onto the background passed below.
  png.format = PNG_FORMAT_BGR;
  const auto width = static_cast<int>(png.width), height = static_cast<int>(png.height);
  const int stride = 3 * width;
  std::vector<uint8_t> pixels(static_cast<size_t>(stride) * png.height);
  const png_color white{255, 255, 255};
  png.check(png_image_finish_read(&png, &white, pixels.data(), -stride, nullptr));

  Image image = newImage(R_IMG_RGB, width, height);
  check(RIPSetImageData(image.get(), 0, 0, width, height, stride, pixels.data(), 0), "storing " + path.string());
  return image;
}

void writePng(const std::filesystem::path& path, const _RIMAGE* image) {
  const int width = RIPGetWidth(image), height = RIPGetHeight(image);
  // One block, so that a single pointer and line stride reach all the rows; a tiled image could
  // not be handed to libpng this way.
  const Image rgb = newImage(R_IMG_RGB, width, height, RIP_ONE_BLOCK);
  check(RIPConvertImageToImage(nullptr, rgb.get(), 0, 0, image, 0, 0, width, height), "converting " + path.string());

  Png png(path);
  png.width = static_cast<png_uint_32>(width);
  png.height = static_cast<png_uint_32>(height);
  png.format = PNG_FORMAT_BGR;
  png.flags = PNG_IMAGE_FLAG_FAST;
  png.check(png_image_write_to_file(&png, path.c_str(), 0, RIPGetImageDataPtr(rgb.get(), 0, 0),
                                    -RIPGetBytesPerLine(rgb.get()), nullptr));
}

}  // namespace gallery

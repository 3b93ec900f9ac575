// PNG files. Both functions throw a `std::runtime_error` with a one-line message.
#pragma once

#include <filesystem>

#include "examples/gallery/host.h"

namespace gallery {

/// The picture as a tiled RGB image at 300 dpi; transparent parts become white.
Image readPng(const std::filesystem::path& path);

/// Writes an image of any type. Made for speed rather than size, since the gallery writes many large pictures.
void writePng(const std::filesystem::path& path, const _RIMAGE* image);

}  // namespace gallery

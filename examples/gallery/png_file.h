// PNG files. Both functions throw a `std::runtime_error` with a one-line message.
#pragma once

#include <zebplatform/support/handles.h>

#include <filesystem>

namespace gallery {

/// The picture as an RGB image at 300 dpi; transparent parts become white.
zeb::ImageHandle readPng(const std::filesystem::path& path);

/// Writes an image of any type.
void writePng(const std::filesystem::path& path, const _RIMAGE* image);

}  // namespace gallery

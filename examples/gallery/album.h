#pragma once

#include <zebplatform/raster.h>

#include <filesystem>
#include <string>

namespace gallery {

/// A folder of pictures with an index page.
class Album {
 public:
  explicit Album(std::filesystem::path folder);

  void beginSection(const std::string& title);
  /// Writes `name`.png. The caption is the name, and the remark if there is one.
  void add(const std::string& name, const _RIMAGE* image, const std::string& remark = "");
  /// Writes the index page and answers its path.
  std::filesystem::path finish() const;

 private:
  std::filesystem::path folder_;
  std::string body_;
};

}  // namespace gallery

#pragma once

#include <zebplatform/raster.h>

#include <filesystem>
#include <string>
#include <vector>

namespace gallery {

/// A picture of the album, with its caption.
struct Figure {
  std::string name;
  std::string remark;
};

/// A folder of pictures with an index page.
class Album {
 public:
  explicit Album(std::filesystem::path folder);

  /// Writes `name`.png. The caption is the name, and the remark if there is one. Several threads may write at once.
  Figure write(const std::string& name, const _RIMAGE* image, const std::string& remark = "") const;

  void beginSection(const std::string& title);
  /// Puts a note under the section's title.
  void note(const std::string& text);
  void add(const Figure& figure);
  /// Writes the index page and answers its path.
  std::filesystem::path finish() const;

 private:
  std::filesystem::path folder_;
  std::string body_;
};

}  // namespace gallery

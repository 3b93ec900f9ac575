#pragma once

#include <zebplatform/raster.h>

#include <filesystem>
#include <string>
#include <vector>

namespace gallery {

/// A picture of the album, with its caption and the text that stands in for it.
struct Figure {
  std::string name;
  std::string caption;
  std::string alt;
};

/// A name as words: its underscores turned to spaces.
std::string spaced(std::string name);

/// A folder of pictures with an index page.
class Album {
 public:
  explicit Album(std::filesystem::path folder);

  /// Writes `name`.png. Several threads may write at once.
  Figure write(const std::string& name, const _RIMAGE* image, std::string caption, std::string alt) const;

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

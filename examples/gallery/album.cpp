/*
 * Collects pictures in a folder and builds a web page that shows them. write() saves a picture and
 * returns a Figure, which appears on the page only once add() is called with it. Sections, notes
 * and figures are appended to one string in the order of the calls, and finish() writes that
 * string after the fixed head.
 */
#include "examples/gallery/album.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "examples/gallery/png_file.h"

namespace gallery {
namespace {

constexpr const char* kHead = R"(<!doctype html>
<meta charset="utf-8">
<title>ZebImg gallery</title>
<style>
  body { font: 15px sans-serif; margin: 2em; background: #222; color: #ddd; }
  figure { display: inline-block; vertical-align: top; width: 320px; margin: 0 1em 1em 0; }
  img { max-width: 100%; }
</style>
<h1>ZebImg gallery</h1>
)";

}  // namespace

std::string spaced(std::string name) {
  std::ranges::replace(name, '_', ' ');
  return name;
}

Album::Album(std::filesystem::path folder) : folder_(std::move(folder)) { create_directories(folder_); }

// Reads folder_ and leaves body_ alone, which lets threads share the album here. The calls that
// append to body_ have no lock.
Figure Album::write(const std::string& name, const _RIMAGE* image, std::string caption, std::string alt) const {
  writePng(folder_ / (name + ".png"), image);
  return {name, std::move(caption), std::move(alt)};
}

void Album::beginSection(const std::string& title) { body_ += "<h2>" + title + "</h2>\n"; }

void Album::note(const std::string& text) { body_ += "<p>" + text + "</p>\n"; }

void Album::add(const Figure& figure) {
  const std::string file = figure.name + ".png";
  body_ += "<figure><a href=\"" + file + "\"><img src=\"" + file + "\" alt=\"" + figure.alt + "\"></a><figcaption>" +
           figure.caption + "</figcaption></figure>\n";
}

std::filesystem::path Album::finish() const {
  std::filesystem::path path = folder_ / "index.html";
  // Flushing before the test brings out errors that buffered text would hide until the stream
  // closed, such as a full disk.
  if (!(std::ofstream(path) << kHead << body_ << std::flush)) throw std::runtime_error("cannot write " + path.string());
  return path;
}

}  // namespace gallery

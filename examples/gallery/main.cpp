// A small host: runs every effect of the catalog on one picture, and writes the results with an index page.

#include <cstdio>
#include <stdexcept>

#include "examples/catalog/catalog.h"
#include "examples/catalog/scene.h"
#include "examples/gallery/album.h"
#include "examples/gallery/duotones.h"
#include "examples/gallery/findings.h"
#include "examples/gallery/png_file.h"
#include "examples/gallery/wireframe.h"

namespace gallery {
namespace {

constexpr int kSceneWidth = 640;
constexpr int kSceneHeight = 480;

void showEffect(Album& album, const catalog::Entry& entry, _RIMAGE* picture) {
  const zeb::ImageHandle ownPicture = entry.picture ? entry.picture(kSceneWidth, kSceneHeight) : nullptr;
  catalog::Call call(ownPicture ? ownPicture.get() : picture);
  const zeb::ImageHandle destination = catalog::destinationFor(entry, call.source);
  const catalog::Effect effect(zeb::require(entry.prepare(call)));
  if (entry.has(catalog::kOnlyMeasures)) return showFinding(album, entry.name, effect->kind, destination.get());

  EFFECT_DATA run = catalog::wholeRun(call.source, destination.get());
  const int result = IMGDoImageEx(&run, effect.get(), nullptr);
  if (!catalog::succeeded(entry, result)) throw std::runtime_error(entry.name + " gave " + std::to_string(result));
  album.add(entry.name, destination.get());
  showWireframe(album, entry, call);
}

void fill(Album& album, _RIMAGE* picture) {
  album.add("original", picture);
  for (const catalog::Family& family : catalog::families()) {
    album.beginSection(family.title);
    for (const catalog::Entry& entry : family.entries) showEffect(album, entry, picture);
  }
  showDuotones(album, picture);
}

}  // namespace
}  // namespace gallery

int main(int argc, char** argv) try {
  using namespace gallery;
  if (argc < 2 || argc > 3) throw std::runtime_error("usage: gallery folder [picture.png]");
  const zeb::ImageHandle picture = argc == 3 ? readPng(argv[2]) : catalog::paintScene(kSceneWidth, kSceneHeight);
  Album album(argv[1]);
  fill(album, picture.get());
  std::printf("The gallery is at %s\n", album.finish().c_str());
  return 0;
} catch (const std::exception& error) {
  std::fprintf(stderr, "gallery: %s\n", error.what());
  return 1;
}

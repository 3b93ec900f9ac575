// A duotone needs no effect: the picture's grey bytes become the indexes of a palette made from the inks.

#include "examples/gallery/duotones.h"

#include <zebimg/duotone.h>

#include <vector>

namespace gallery {
namespace {

using zeb::require;

struct InkRecipe {
  uint8_t red, green, blue;
  HANDLEPOINT bend;   // A handle between the curve's ends.
  int16_t inShadows;  // The amount at the darkest level.
};

zeb::PaletteHandle paletteOf(const std::vector<InkRecipe>& recipes) {
  const ColorSystem::ColorContext context;
  const zeb::DuotoneHandle duotone(require(DUOCreateDuotone(context)));
  duotone->inkCount = static_cast<uint8_t>(recipes.size());
  for (LINEINFODUO* ink = duotone->ink; const InkRecipe& recipe : recipes) {
    CLR_COLORSPEC::MakeRGB(ink->inkColor, recipe.red, recipe.green, recipe.blue);
    ink->tail->point.y = recipe.inShadows;
    require(DUOAddHandle(ink, &recipe.bend));
    require(DUOCreateLinePoints(ink++));
  }

  zeb::PaletteHandle palette(require(RIPCreatePalette(RIP_PALETTE_CUSTOM, DUO_LEVELS)));
  require(DUOCreateDuotoneTable(duotone.get(), palette.get(), context));
  return palette;
}

zeb::ImageHandle printed(const _RIMAGE* picture, const std::vector<InkRecipe>& recipes) {
  const int width = RIPGetWidth(picture), height = RIPGetHeight(picture);
  const zeb::ImageHandle gray = zeb::makeImage(R_IMG_GRAY, width, height);
  require(RIPConvertImageToImage(nullptr, gray.get(), 0, 0, picture, 0, 0, width, height));

  zeb::ImageHandle print = zeb::makeImage(R_IMG_PALETTED, width, height);
  require(RIPFastBlit(nullptr, print.get(), 0, 0, width, height, gray.get(), 0, 0));
  zeb::attachPalette(print.get(), paletteOf(recipes));
  return print;
}

}  // namespace

void showDuotones(Album& album, const _RIMAGE* picture) {
  constexpr InkRecipe kBlack{0, 0, 0, {128, 80}, 245};
  constexpr InkRecipe kSienna{200, 110, 50, {128, 150}, 230};
  constexpr InkRecipe kGold{255, 200, 80, {128, 150}, 60};
  constexpr InkRecipe kTeal{0, 130, 170, {128, 70}, 255};

  album.beginSection("Duotones");
  album.add("duotone", printed(picture, {kBlack, kSienna}).get(), "black and sienna");
  album.add("tritone", printed(picture, {kBlack, kGold, kTeal}).get(), "black, gold and teal");
}

}  // namespace gallery

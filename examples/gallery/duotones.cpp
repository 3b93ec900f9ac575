// A duotone needs no effect: the picture's grey bytes become the indexes of a palette made from the inks.

#include "examples/gallery/duotones.h"

#include <zebimg/duotone.h>

#include <memory>
#include <vector>

#include "examples/gallery/host.h"

namespace gallery {
namespace {

// These two let unique_ptr free objects through the library's own functions, also when a later
// check throws.
struct DeleteDuotone {
  void operator()(DUOTONEIUI* duotone) const { DUODeleteDuotone(duotone); }
};
struct DestroyPalette {
  void operator()(__RPALETTE* palette) const { RIPDestroyPalette(palette); }
};

struct InkRecipe {
  uint8_t red, green, blue;
  HANDLEPOINT bend;   // A handle between the curve's ends.
  int16_t inShadows;  // The amount at the darkest level.
};

// Makes a palette with an entry for each grey level, in the colour that the inks give together
// there. The recipes must fit both the ink array of the duotone and its 8-bit count.
std::unique_ptr<__RPALETTE, DestroyPalette> paletteOf(const std::vector<InkRecipe>& recipes) {
  const ColorSystem::ColorContext context;
  const std::unique_ptr<DUOTONEIUI, DeleteDuotone> duotone(check(DUOCreateDuotone(context), "making a duotone"));
  duotone->inkCount = static_cast<uint8_t>(recipes.size());
  // Walks the duotone's inks and the recipes side by side. `ink` moves on only in the last call of
  // the body, so the lines before it all work on the same ink.
  for (LINEINFODUO* ink = duotone->ink; const InkRecipe& recipe : recipes) {
    CLR_COLORSPEC::MakeRGB(ink->inkColor, recipe.red, recipe.green, recipe.blue);
    // The end point and the handle have to be in place before DUOCreateLinePoints, which makes the
    // curve from them.
    ink->tail->point.y = recipe.inShadows;
    check(DUOAddHandle(ink, &recipe.bend), "adding a handle");
    check(DUOCreateLinePoints(ink++), "making an ink's curve");
  }

  std::unique_ptr<__RPALETTE, DestroyPalette> palette(
      check(RIPCreatePalette(RIP_PALETTE_CUSTOM, DUO_LEVELS), "making a palette"));
  // Comes after the loop because the table combines the finished curves of all the inks.
  check(DUOCreateDuotoneTable(duotone.get(), palette.get(), context), "making a duotone's palette");
  return palette;
}

Image printed(const _RIMAGE* picture, const std::vector<InkRecipe>& recipes) {
  const int width = RIPGetWidth(picture), height = RIPGetHeight(picture);
  // The picture is converted to grey first, so that there is one byte for each pixel to use as an
  // index.
  const Image gray = newImage(R_IMG_GRAY, width, height);
  check(RIPConvertImageToImage(nullptr, gray.get(), 0, 0, picture, 0, 0, width, height), "making a grey copy");

  Image print = newImage(R_IMG_PALETTED, width, height);
  // Copies bytes without matching colours: grey level 90 becomes index 90, and the palette set
  // below decides how that looks.
  check(RIPFastBlit(nullptr, print.get(), 0, 0, width, height, gray.get(), 0, 0), "copying the grey bytes");
  // release() gives up the unique_ptr's hold, and the ownership flag makes the print answer for
  // the palette from then on. Without the flag nobody would free it.
  RIPSetPalette(print.get(), paletteOf(recipes).release());
  RIPSetPaletteOwnership(print.get(), 1);
  return print;
}

}  // namespace

std::vector<Figure> showDuotones(const Album& album, const _RIMAGE* picture) {
  constexpr InkRecipe kBlack{0, 0, 0, {128, 80}, 245};
  constexpr InkRecipe kSienna{200, 110, 50, {128, 150}, 230};
  constexpr InkRecipe kGold{255, 200, 80, {128, 150}, 60};
  constexpr InkRecipe kTeal{0, 130, 170, {128, 70}, 255};

  // The temporary images live until the whole return expression is done, so the pointers from
  // get() stay valid while write() runs.
  return {album.write("duotone", printed(picture, {kBlack, kSienna}).get(), "duotone: black and sienna",
                      "The picture printed in black and sienna"),
          album.write("tritone", printed(picture, {kBlack, kGold, kTeal}).get(), "tritone: black, gold and teal",
                      "The picture printed in black, gold and teal")};
}

}  // namespace gallery

/*
 * Lists the sample calls of the colour effects. Effects with many settings get a function that
 * fills a parameter record, and effects shown in two variants get a helper that builds the row.
 * Several rows share a set of quirks for effects that work on the destination alone, so their runs
 * depend on the pixels already there.
 */
#include "examples/catalog/catalog.h"

namespace catalog {
namespace {

const Types kHlsTypes{R_IMG_RGB, R_IMG_RGB48, R_IMG_CMYK};
constexpr unsigned kLens = kTransformsDestination | kCannotBeCancelled;

IMGMAPPARAMS* hslExtended(Call& c) {
  // Settings not named below keep the record's defaults; each of the five lines touches a
  // different colour range, so a mix-up between ranges shows in the picture.
  HSLExtendedParams p;
  p.saturation[IMG_HSL_MASTER] = 10;
  p.hue[IMG_HSL_RED] = -60;
  p.lightness[IMG_HSL_YELLOW] = 20;
  p.hue[IMG_HSL_GREEN] = -150;
  p.saturation[IMG_HSL_BLUE] = -80;
  return IMGAdjustHSLExPrep(c.type, p.hue, p.saturation, p.lightness);
}

IMGMAPPARAMS* selectiveColor(Call& c) {
  SelectiveColorParams p;
  p.yellow[IMG_SELECTIVE_REDS] = 70;
  p.magenta[IMG_SELECTIVE_REDS] = -30;
  p.cyan[IMG_SELECTIVE_YELLOWS] = 60;
  p.black[IMG_SELECTIVE_BLUES] = 50;
  return IMGSelectiveColorPrep(c.type, p.cyan, p.magenta, p.yellow, p.black, IMG_SELECTIVE_RELATIVE);
}

Entry replaceColors(std::string name, int tolerance, int direct, double budget) {
  const auto prepare = [=](Call& c) {
    // Red and blue trade places while green stays: (200, 110, 60) becomes (60, 110, 200).
    return IMGReplaceColorsPrep(c.type, {CLR_RGB, {200, 110, 60}}, {CLR_RGB, {60, 110, 200}}, tolerance, 1, direct,
                                c.context);
  };
  return {.name = std::move(name), .prepare = prepare, .alpha = Alpha::kLeftAlone, .budget = budget};
}

IMGMAPPARAMS* bwLens(Call& c) {
  BWLensParams p{.tintOn = 1};
  return IMGBWLensPrep(c.type, &p);
}

IMGMAPPARAMS* channelMixer(Call& c) {
  ChannelMixerParams rgb{.cmyk = 0, .mix = {20, 95, -10, 0, 70, 25, 5, 0, -15, 30, 90, 4}};
  ChannelMixerParams cmyk{.mix = {20, 95, -10, 0, 0, 70, 25, 5, 0, 0, -15, 30, 90, 0, -4, 0, 0, 0, 100, 0}};
  // Both records are filled and the image type picks one: twenty numbers for CMYK, twelve for RGB.
  return IMGChannelMixerPrep(c.type, c.type == R_IMG_CMYK ? &cmyk : &rgb);
}

Entry photoFilter(std::string name, int preserveLuminosity, double budget) {
  const auto prepare = [=](Call& c) {
    PhotoFilterParams p{0, 110, 255, 60, preserveLuminosity};
    return IMGPhotoFilterPrep(c.type, &p);
  };
  // A type outside this list is answered with `IMG_OK` and left unchanged, so the default refusal
  // does not apply to this row.
  return {.name = std::move(name),
          .prepare = prepare,
          .types = {R_IMG_RGB, R_IMG_CMYK, R_IMG_GRAY, R_IMG_LAB},
          .budget = budget,
          .quirks = kLens | kIgnoresOtherTypes};
}

Entry vibrance(std::string name, VibranceParams amounts) {
  // The Prep is given the address of a copy that the call keeps, since a local record would be
  // gone when the effect runs. Each prepare adds another copy.
  const auto prepare = [=](Call& c) { return IMGVibrancePrep(c.type, &c.keep(amounts)); };
  return {.name = std::move(name), .prepare = prepare, .types = {R_IMG_RGB}, .budget = 45, .quirks = kLens};
}

}  // namespace

Family colorFamily() {
  std::vector<Entry> entries{
      {.name = "hsl",
       .prepare = [](Call& c) { return IMGAdjustHSLPrep(c.type, 30, 20, 10); },
       .types = kHlsTypes,
       .budget = 4},
      {.name = "hsl_extended", .prepare = hslExtended, .types = kHlsTypes, .budget = 6},
      {.name = "desaturate",
       .prepare = [](Call& c) { return IMGDesaturatePrep(c.type); },
       .types = kHlsTypes,
       .budget = 2},
      {.name = "selective_color", .prepare = selectiveColor, .types = kHlsTypes, .budget = 6},
      replaceColors("replace_colors", 35, 0, 6),
      replaceColors("replace_colors_direct", 25, 1, 6),
      {.name = "bw_lens", .prepare = bwLens, .types = {R_IMG_RGB}, .budget = 12, .quirks = kLens},
      {.name = "channel_mixer",
       .prepare = channelMixer,
       .types = {R_IMG_RGB, R_IMG_CMYK},
       .budget = 3,
       .quirks = kLens},
      photoFilter("photo_filter", 0, 6),
      photoFilter("photo_filter_keeping_luminosity", 1, 45),
      vibrance("vibrance", {80, 10}),
      vibrance("vibrance_negative", {-60, 0}),
  };
  return {"Colour", entries};
}

}  // namespace catalog

/*
 * Builds the catalog entries for effects that clean up scans, with one for deinterlacing. Small
 * helpers pair each kind of effect with a picture that shows its fault: background removal gets a
 * dull page, the measuring effects a crooked one, and moire removal a screened print. The noise
 * and deinterlace entries name no picture. Each prepare callback takes the image type from its
 * Call and fixes the other arguments. scanFamily() gathers the entries under one title.
 */
#include <algorithm>

#include "examples/catalog/catalog.h"
#include "examples/catalog/page.h"

namespace catalog {
namespace {

using Prepare = std::function<IMGMAPPARAMS*(Call&)>;

// At least eight inches wide, so that a small picture has a page's worth of text too.
Page pageOfSize(int width, int height) { return {width, height, std::clamp(width / 8, 1, 300)}; }

// Darkens the paper from 245 to 200, which leaves a plain background to remove. The dpi follows
// from the width: 1600 pixels give 200 dpi, while 4000 are held at 300 and so span more than eight
// inches.
Image grayPage(int width, int height) {
  Page page = pageOfSize(width, height);
  page.paper = 200;
  return paintPage(page);
}

// Turns the sheet by 4 degrees within its lid, so that there is an angle to find and a border to
// crop.
Image crookedPage(int width, int height) {
  Page page = pageOfSize(width, height);
  page.degrees = 4;
  return paintPage(page);
}

Entry background(std::string name, int mode) {
  return {.name = std::move(name),
          .prepare = [=](Call& c) { return IMGScanBkgndPrep(c.type, mode, 30); },
          .budget = 10,
          .picture = grayPage};
}

// For effects that report on the picture instead of changing it, which is why they accept all
// types and leave alpha alone.
Entry measurement(std::string name, Prepare prepare) {
  return {.name = std::move(name),
          .prepare = std::move(prepare),
          .types = kAllTypes,
          .alpha = Alpha::kLeftAlone,
          .budget = 4,
          .quirks = kOnlyMeasures | kCannotBeCancelled,
          .picture = crookedPage};
}

Entry noise(std::string name, int mode, int amount, double budget) {
  return {.name = std::move(name),
          .prepare = [=](Call& c) { return IMGScanNoisePrep(c.type, mode, amount); },
          .budget = budget};
}

// The quirks differ between modes: only the lighten entry passes any, since it cannot be
// cancelled.
Entry moire(std::string name, int mode, unsigned quirks = 0) {
  return {.name = std::move(name),
          .prepare = [=](Call& c) { return IMGScanMoirePrep(c.type, mode, 10); },
          .budget = 3,
          .quirks = quirks,
          .picture = paintPrint};
}

}  // namespace

Family scanFamily() {
  std::vector<Entry> entries{
      background("scan_background_by_block", IMG_BACKGROUND_BY_BLOCK),
      background("scan_background_by_tile", IMG_BACKGROUND_BY_TILE),
      measurement("scan_auto_crop", [](Call& c) { return IMGScanAutoCropPrep(c.type, nullptr); }),
      measurement("scan_deskew", [](Call& c) { return IMGScanDeskewPrep(c.type, &c.keep(0)); }),
      noise("scan_noise_mean", IMG_SCAN_NOISE_MEAN, 100, 3),
      noise("scan_noise_median", IMG_SCAN_NOISE_MEDIAN, 100, 3),
      noise("scan_noise_second_largest", IMG_SCAN_NOISE_LARGEST + 1, 80, 0),
      moire("scan_moire_5x5", IMG_MOIRE_LOW_PASS_5X5),
      moire("scan_moire_3x3", IMG_MOIRE_LOW_PASS_3X3),
      moire("scan_moire_by_amount", IMG_MOIRE_BY_AMOUNT),
      moire("scan_moire_lighten", IMG_MOIRE_LIGHTEN, kCannotBeCancelled),
      {.name = "remove_moire",
       .prepare = [](Call& c) { return IMGRemoveMoirePrep(c.type, IMG_REMOVE_MOIRE_STRONG, 5, 300, 600); },
       .alpha = Alpha::kLeftAlone,
       .budget = 15,
       .quirks = kOwnsDestination | kDropsAColumn,
       .picture = paintPrint},
      {.name = "deinterlace",
       .prepare = [](Call& c) { return IMGDeinterlacePrep(c.type, IMG_FIELD_ODD, IMG_DEINTERLACE_AVERAGE); },
       .budget = 0.6},
  };
  return {"Scans and video", entries};
}

}  // namespace catalog

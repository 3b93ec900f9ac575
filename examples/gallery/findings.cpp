/*
 * Has an effect measure the page, then draws the finding in red on that same page and words it for
 * the caption. The measurement must come before any drawing, or the red lines would be measured
 * too. The caller's page is therefore changed for good, and the album gets it only after the
 * drawing.
 */
#include "examples/gallery/findings.h"

#include <zebimg/effects.h>

#include <cmath>
#include <numbers>

namespace gallery {
namespace {

// Draws in red, and leaves out what lies outside the page.
void drawLine(_RIMAGE* page, double fromX, double fromY, double toX, double toY) {
  constexpr uint8_t kRed[] = {0, 0, 230};
  // One step more than the length keeps neighbouring points less than a pixel apart, and a line of
  // no length still divides by 1. From 0 to 3 there are 4 steps, which land on 0, 0, 1, 2, 3.
  const int steps = static_cast<int>(std::hypot(toX - fromX, toY - fromY)) + 1;
  for (int i = 0; i <= steps; ++i) {
    const auto along = [&](double from, double to) { return static_cast<int>(from + (to - from) * i / steps); };
    RIPSetImageData(page, along(fromX, toX), along(fromY, toY), 1, 1, 0, kRed, 0);
  }
}

// The answer is left aside: for these two effects, a find and a failure give the same.
template <class Params>
Params measured(IMG_EFFECT effect, _RIMAGE* page) {
  Params params;
  IMGDoEffect(effect, &params, page, nullptr, nullptr, page, nullptr, nullptr, nullptr, {});
  return params;
}

std::string drawContent(_RIMAGE* page) {
  const tagRECT rect = measured<ScanAutoCropParams>(IMG_EFFECT_SCAN_AUTO_CROP, page).rect;
  // The rectangle's rows are turned over for drawing; the caption keeps them as the effect gave
  // them. In a page of 100 rows, row 10 is drawn at 89.
  const int top = RIPGetHeight(page) - 1 - rect.top, bottom = RIPGetHeight(page) - 1 - rect.bottom;
  for (const int y : {top, bottom}) drawLine(page, rect.left, y, rect.right, y);
  for (const int x : {rect.left, rect.right}) drawLine(page, x, bottom, x, top);
  return "columns " + std::to_string(rect.left) + " to " + std::to_string(rect.right) + ", rows " +
         std::to_string(rect.top) + " to " + std::to_string(rect.bottom);
}

std::string drawSkew(_RIMAGE* page) {
  const int degrees = measured<ScanDeskewParams>(IMG_EFFECT_SCAN_DESKEW, page).angle;
  const double radians = degrees * std::numbers::pi / 180;
  const double x = RIPGetWidth(page) / 2.0, y = RIPGetHeight(page) / 2.0;
  const double dx = x * std::cos(radians), dy = x * std::sin(radians);
  drawLine(page, x - dx, y - dy, x + dx, y + dy);
  return std::to_string(degrees) + " degrees";
}

}  // namespace

Figure showFinding(const Album& album, const std::string& name, unsigned effect, _RIMAGE* page) {
  const std::string finding = effect == IMG_EFFECT_SCAN_AUTO_CROP ? drawContent(page) : drawSkew(page);
  const std::string words = spaced(name);
  return album.write(name, page, words + ": " + finding, "The page, with what " + words + " found drawn in red");
}

}  // namespace gallery

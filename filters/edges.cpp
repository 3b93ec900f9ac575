// The 3x3 filters that draw a picture's edges on a background.

#include <zebimg/effects/filters.h>

#include <algorithm>

#include "engine/routines.h"
#include "filters/stepped_root.h"
#include "filters/three_by_three.h"

namespace zeb {
namespace {

// Eight times the centre, less its neighbours.
int16_t laplacian(const Nine& w) { return 9 * w.centre - w.sum(); }

ZEB_HOT_LOOP void IMGCnvEdgeDetectLine(const Line& line, const CNVPARAMS& params) {
  constexpr int16_t kStrongResponse = 160;
  mapWindows(line, [sensitivity = params.level](const Nine& w, uint8_t background) {
    const auto response = static_cast<int16_t>(laplacian(w) * sensitivity);
    return saturate(static_cast<int16_t>(response + (response > kStrongResponse ? 255 - background : background)));
  });
}

// Ink where `isEdge(window)`, and paper elsewhere. Lab has no ink, and takes the right-hand neighbour's sample for it.
template <class IsEdge>
void drawInInk(const Line& line, const CNVPARAMS& params, IsEdge isEdge) {
  const uint8_t neighbourMask = params.imageType == R_IMG_LAB ? 255 : 0;
  const uint8_t ink = params.imageType == R_IMG_CMYK ? 255 : 0;
  mapWindows(line, [=](const Nine& w, uint8_t paper) -> uint8_t {
    return isEdge(w) ? ink | (w.right & neighbourMask) : paper;
  });
}

// The length of the gradient, from its parts along the two diagonals.
int gradientOf(const Nine& w) {
  const int16_t rising = w.left + w.lowerLeft + w.below - w.above - w.upperRight - w.right;
  const int16_t falling = w.left + w.upperLeft + w.above - w.below - w.lowerRight - w.right;
  return steppedRoot(rising * rising + falling * falling);
}

// The level is in 255ths.
ZEB_HOT_LOOP void IMGCnvFindEdgesLine(const Line& line, const CNVPARAMS& params) {
  constexpr int kUnitGain = 120;
  const int level = params.level;
  if (params.mode == IMG_FIND_EDGES_SOLID) {
    return drawInInk(line, params, [=](const Nine& w) { return 3 * gradientOf(w) > 255 - level; });
  }
  mapWindows(line, [=](const Nine& w, uint8_t paper) {
    return static_cast<uint16_t>(std::min(gradientOf(w) * level, 255 * kUnitGain)) / kUnitGain ^ paper;
  });
}

// Marks the samples on one side of the threshold that have a neighbour on the other.
ZEB_HOT_LOOP void IMGCnvContourLine(const Line& line, const CNVPARAMS& params) {
  // Inverted, the marked side is that of the samples up to the threshold, which the mask turns into the higher ones.
  const uint8_t mask = params.mode == IMG_CONTOUR_OUTSIDE ? 255 : 0;
  const auto threshold = static_cast<uint8_t>(params.level ^ mask);
  drawInInk(line, params, [=](const Nine& w) {
    const Nine marked = w.mapped([=](uint8_t sample) -> uint8_t { return (sample ^ mask) >= threshold; });
    return laplacian(marked) > 0;
  });
}

IMGMAPPARAMS* prepareOnPaper(IMG_EFFECT kind, unsigned imageType, IMGCNVLINEPROC lineProc, int mode, int level) {
  return prepare(kind, imageType, [&](PreparedEffect& effect) {
    CNVPARAMS& params = IMGCnvCreateParams(effect, lineProc, level);
    params.mode = std::clamp(mode, 0, 1);
    params.planeValue.fill(imageType == R_IMG_CMYK ? 0 : 255);
    if (imageType == R_IMG_LAB) params.planeValue = {255, 128, 128};
  });
}

}  // namespace
}  // namespace zeb

using namespace zeb;

IMGMAPPARAMS* IMGCnvEdgeDetectPrep(unsigned imageType, int colorMode, int sensitivity, CLR_COLORSPEC color,
                                   const ColorSystem::ColorContext& context) {
  if (colorMode < IMG_EDGE_DETECT_ON_COLOR)
    CLR_COLORSPEC::MakeGRAY(color, colorMode == IMG_EDGE_DETECT_ON_BLACK ? 0 : 255);
  return prepare(IMG_EFFECT_EDGE_DETECT, imageType, [&](PreparedEffect& effect) {
    CNVPARAMS& params = IMGCnvCreateParams(effect, IMGCnvEdgeDetectLine, std::clamp(sensitivity, 1, 10));
    IMGColorSpecToPlanes(context, color, params.planeValue.data(), effect.planes,
                         imageType == R_IMG_LAB ? ChannelOrder::kLab : ChannelOrder::kBgr);
  });
}

IMGMAPPARAMS* IMGCnvFindEdgesPrep(unsigned imageType, int mode, int level) {
  return prepareOnPaper(IMG_EFFECT_FIND_EDGES, imageType, IMGCnvFindEdgesLine, mode,
                        std::clamp(level, 1, 100) * 255 / 100);
}

IMGMAPPARAMS* IMGCnvContourPrep(unsigned imageType, int invert, int threshold) {
  return prepareOnPaper(IMG_EFFECT_CONTOUR, imageType, IMGCnvContourLine, invert, std::clamp(threshold, 1, 255));
}

// Preparing the motion blur. Only a source with alpha is blurred with the taps that are made here.

#include "blur/motion.h"

#include <bit>
#include <cmath>
#include <map>

#include "arithmetic/basics.h"
#include "blur/sampling.h"
#include "engine/prepared.h"
#include "engine/routines.h"
#include "engine/tile_group.h"

namespace zeb {
namespace {

// Draws the line as points a pixel apart, each of which spreads a weight of 256 over the four pixels around it.
// The taps come bottom row first, each row from the left.
std::vector<MOTIONBLURTAP> drawLine(int degrees, int distance) {
  const double stepX = std::cos(degrees * kRadiansPerDegree), stepY = std::sin(degrees * kRadiansPerDegree);
  // Starting here keeps all coordinates positive.
  double x = degrees > 90 ? distance + 2 : 2, y = 2;
  std::map<std::pair<int, int>, int> covered;
  Sixteenths centre{};
  for (int i = 0; i <= distance; ++i, x += stepX, y += stepY) {
    const Sixteenths point{static_cast<int>(16 * x + 0.5), static_cast<int>(16 * y + 0.5)};
    const NeighbourWeights weights = skewedWeightsAt(point);
    for (int n = 0; n < 4; ++n) {
      covered[{point.row() + kNeighbours[n].dy, point.column() + kNeighbours[n].dx}] += weights[n];
    }
    if (i == distance / 2) centre = point;
  }

  std::vector<MOTIONBLURTAP> taps;
  for (const auto& [pixel, weight] : covered) {
    if (weight != 0) taps.push_back({pixel.second - centre.column(), pixel.first - centre.row(), weight});
  }
  return taps;
}

// Divides the weights by 16 and adds 1 to a random half of them. Taps left without weight go.
void coarsen(std::vector<MOTIONBLURTAP>& taps, uint32_t seed) {
  for (MOTIONBLURTAP& tap : taps) {
    seed = seed * 1103515245 + 12345;
    tap.weight = tap.weight / 16 + (seed >> 20 & 1);
  }
  std::erase_if(taps, [](const MOTIONBLURTAP& tap) { return tap.weight == 0; });
}

// Scales the weights up until they add up to a power of two, which it answers. The heaviest tap takes what is left.
int fillUpToPowerOfTwo(std::vector<MOTIONBLURTAP>& taps) {
  int sum = 0;
  for (const MOTIONBLURTAP& tap : taps) sum += tap.weight;
  const auto total = static_cast<int>(std::bit_ceil(static_cast<unsigned>(sum)));

  MOTIONBLURTAP& heaviest = *std::ranges::max_element(taps, {}, &MOTIONBLURTAP::weight);
  int left = total;
  for (MOTIONBLURTAP& tap : taps) {
    tap.weight = total * tap.weight / sum;
    left -= tap.weight;
  }
  heaviest.weight += left;
  return total;
}

constexpr IMGROWPROC IMGMotionBlurRows = rowWorker<blurAlongLines>;

void IMGMotionBlurSourceRect(const tagRECT* wanted, const tagRECT* bounds, tagRECT* block, IMGMAPPARAMS* effect) {
  const MotionLine line(*effect);
  const int64_t margin = std::max(line.distance, 3) + LatticeAxes(line.degrees).drift(*wanted);
  *block = grownWithin(*wanted, margin, margin, *bounds);
}

}  // namespace

LatticeAxes::LatticeAxes(int degrees) {
  const double angle = (degrees <= 90 ? degrees : degrees - 180) * kRadiansPerDegree;
  cos = static_cast<int64_t>(std::cos(angle) * kOne);
  sin = static_cast<int64_t>(std::sin(angle) * kOne);
}

int64_t LatticeAxes::drift(const tagRECT& area) const {
  double farthest = 0;
  for (const double x : {area.left, area.right}) {
    for (const double y : {area.bottom, area.top}) farthest = std::max(farthest, std::hypot(x, y));
  }
  const double shortfall = 1 - static_cast<double>(cos * cos + sin * sin) / (double{kOne} * kOne);
  return static_cast<int64_t>(std::ceil(shortfall * farthest)) + 1;
}
}  // namespace zeb

using namespace zeb;

IMGMAPPARAMS* IMGMotionBlurAnglePrep(unsigned imageType, int angle, int distance, int edgeMode,
                                     const CLR_COLORSPEC* fill, const ColorSystem::ColorContext& context) {
  const int degrees = std::max(0, static_cast<int>((int64_t{angle} + 360) % 180));
  const int length = std::clamp(distance, 1, 999);
  const int edge = std::clamp<int>(edgeMode, IMG_MOTION_EDGE_CLIP, IMG_MOTION_EDGE_REPLICATE);

  return prepare(IMG_EFFECT_MOTION_BLUR, imageType, [&](PreparedEffect& effect) {
    effect.refuseUnless(hasByteSamples(imageType));
    if (edgeMode <= IMG_MOTION_EDGE_UNTYPED) {
      effect.kind = effect.imageType = effect.auxFlag = effect.planes = 0;
      effect.lastSrcRect = {};
    }
    if (edge == IMG_MOTION_EDGE_FILL && fill) {
      IMGColorSpecToPlanes(context, *fill, reinterpret_cast<uint8_t*>(&effect.effectWords[MotionLine::kFillPixel]),
                           effect.planes, imageType == R_IMG_LAB ? ChannelOrder::kLab : ChannelOrder::kBgr);
    }

    std::vector<MOTIONBLURTAP>& taps = effect.makeParams<BLURPARAMS>().taps;
    taps = drawLine(degrees, length);
    coarsen(taps, length + 1);
    effect.effectWords[MotionLine::kTotalAndEdge] = fillUpToPowerOfTwo(taps) * MotionLine::kEdgeModes + edge;
    effect.effectWords[MotionLine::kTapCount] = static_cast<int>(taps.size());
    effect.effectWords[MotionLine::kDistance] = length;
    effect.effectWords[MotionLine::kAngle] = degrees;
    // Both workers keep their state per call, and a pixel's bytes do not depend on where its band lies.
    effect.traits.split = Split::kBands;
    effect.rowProc = IMGMotionBlurRows;
    effect.imageAlphaProc = IMGMotionBlurImageAlpha;
    effect.srcRectProc = IMGMotionBlurSourceRect;
  });
}

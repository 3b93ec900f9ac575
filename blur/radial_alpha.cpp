// The radial blur of a source with alpha: each pixel is the mean of its samples weighted by their alpha, and gets their
// mean alpha. Samples count wherever the source has an alpha image. They are placed by rules of their own.

#include <zebplatform/support/vector_paths.h>

#include <numbers>

#include "blur/radial.h"
#include "blur/sampling.h"
#include "engine/destination_walk.h"
#include "engine/prepared.h"
#include "engine/tile_group.h"
#include "engine/tile_reader.h"

namespace zeb {
namespace {

// A copy of all that the samples of a group can meet, with a transparent border of one pixel.
struct Source {
  Source(_RIMAGE* image, const RadialBlur& blur, const tagRECT& group) {
    // An arc ends a step beyond its angle here.
    const int64_t margin = blur.margin(group) + 3;
    const tagRECT inside = grownWithin(group, margin, margin, RIPGetImageRect(image));
    const tagRECT bordered{inside.left - 1, inside.top + 1, inside.right + 1, inside.bottom - 1};
    color = OwnedBlock(bordered, pixelBytesOf(image));
    alpha = OwnedBlock(bordered, 1);
    readBlock(image, color.part(inside));
    readAlpha(image, alpha.part(inside));
    corners = {bordered.left, inside.top, inside.right, bordered.bottom};
    // An alpha image that lies out of reach leaves nothing but transparent samples, however many.
    const tagRECT& place = *RIPGetAlphaRectPtr(image);
    counted = RIPIsRRectEmpty(RIPIntersectRRect(place, inside)) ? RIP_EMPTY_RECT : place;
    const tagRECT all = RIPUnionRRect(counted, inside);
    reach = all.width() + all.height();
  }

  OwnedBlock color, alpha;
  tagRECT corners;  // The pixels that have all neighbours to their right and above.
  tagRECT counted;  // Where samples count.
  double reach;     // No sample that counts lies farther from its pixel.
};

template <int Planes>
struct WeightedSums {
  uint64_t color[Planes] = {};
  uint64_t weight = 0;  // Alpha in 256ths.
  uint64_t count = 0;
};

template <int Planes>
void IMGRadialBlurSampleAlpha(WeightedSums<Planes>& sums, const Source& source, const Sixteenths& point) {
  ++sums.count;
  if (!source.corners.contains(point.column(), point.row())) return;
  const uint8_t* color = source.color.at(point.column(), point.row());
  const uint8_t* alpha = source.alpha.at(point.column(), point.row());
  const NeighbourWeights shares = point.bilinearWeights();
#pragma GCC unroll 4
  for (int n = 0; n < 4; ++n) {
    const auto [right, up] = kNeighbours[n];
    const uint32_t weight = alpha[up * source.alpha.stride + right] * shares[n];
    for (int i = 0; i < Planes; ++i) sums.color[i] += color[up * source.color.stride + right * Planes + i] * weight;
    sums.weight += weight;
  }
}

// For a coordinate within the range of images.
int inSixteenths(double coordinate) {
  const double whole = std::floor(coordinate);
  // Just below zero, the difference can round to 1.
  return 16 * static_cast<int>(whole) + static_cast<int>((coordinate - whole) * 16);
}

template <int Planes>
ZEB_HOT_LOOP WeightedSums<Planes> spin(const Source& source, const RadialBlur& blur, const Spoke& spoke) {
  const double length = spoke.length(), half = blur.amount * std::numbers::pi / 360;
  const int64_t steps = 1 + static_cast<int64_t>(1.5 * blur.density * length * half);
  const Arc arc{spoke.angle() - half, half, 2 * half / static_cast<double>(steps), steps + 1};

  WeightedSums<Planes> sums;
  arc.forEachDirection(length, source.reach, [&](double cosine, double sine) {
    const double x = cosine * length + blur.centreX, y = sine * length + blur.centreY;
    if (source.counted.contains(static_cast<int64_t>(std::floor(x)), static_cast<int64_t>(std::floor(y)))) {
      IMGRadialBlurSampleAlpha(sums, source, {inSixteenths(x), inSixteenths(y)});
    }
  });
  return sums;
}

template <int Planes>
ZEB_HOT_LOOP WeightedSums<Planes> zoom(const Source& source, const RadialBlur& blur, const Spoke& spoke) {
  const Ray ray(blur, spoke);
  const auto stepX = static_cast<int64_t>(ray.step(spoke.dx)), stepY = static_cast<int64_t>(ray.step(spoke.dy));
  int64_t x = static_cast<int64_t>(ray.start(spoke.dx)) + 16 * blur.centreX;
  int64_t y = static_cast<int64_t>(ray.start(spoke.dy)) + 16 * blur.centreY;

  WeightedSums<Planes> sums;
  for (int64_t i = 0; i < ray.count && source.counted.contains(x >> 4, y >> 4); ++i, x += stepX, y += stepY) {
    IMGRadialBlurSampleAlpha(sums, source, {static_cast<int>(x), static_cast<int>(y)});
  }
  return sums;
}

// `alpha` may be null.
template <int Planes>
void blurPixel(const Block& color, const Block& alpha, int x, int y, const Source& source, const RadialBlur& blur) {
  uint8_t* out = color.at(x, y);
  const Spoke spoke = blur.spokeTo(x, y);
  if (spoke.isPoint()) {
    std::copy_n(source.color.at(x, y), Planes, out);
    if (alpha) *alpha.at(x, y) = *source.alpha.at(x, y);
    return;
  }
  const auto sums = blur.spins ? spin<Planes>(source, blur, spoke) : zoom<Planes>(source, blur, spoke);
  if (sums.weight == 0) return;
  for (int i = 0; i < Planes; ++i) out[i] = static_cast<uint8_t>((sums.color[i] + sums.weight / 2) / sums.weight);
  if (alpha) *alpha.at(x, y) = static_cast<uint8_t>(sums.weight / sums.count >> 8);
}

}  // namespace

int IMGRadialBlurImageAlpha(EFFECT_DATA* run, IMGMAPPARAMS* effect, IMGPROGRESS* progress) {
  const RadialBlur blur(*effect);
  return walkDestination(*run, bothHaveAlpha(*run), progress, [&](const Block& color, const Block& alpha) {
    const Source source(run->srcImage, blur, color.rect);
    return forEachRow(color, progress, [&](int y, std::span<uint8_t>) {
      withPlanes(effect->planes, [&]<int Planes>() {
        for (int x = color.rect.left; x <= color.rect.right; ++x) blurPixel<Planes>(color, alpha, x, y, source, blur);
      });
    });
  });
}

}  // namespace zeb

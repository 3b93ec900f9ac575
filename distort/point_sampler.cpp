// Nearly every sample has its four pixels inside both the region and the tile of the sample before it. That case is one
// test and a blend; only the others meet the edge policy and look for tiles. Processors with AVX2 blend pixels of three
// and four planes four at a time, in point_sampler_avx2.cpp.

#include "distort/point_sampler.h"

#include <zebplatform/support/pixels.h>
#include <zebplatform/support/vector_paths.h>

#include <cstring>

#include "engine/routines.h"

namespace zeb {
namespace {

// A weight is the product of a horizontal and a vertical fraction, hence twice the bits. Shifting
// them off a sum truncates, it does not round.
constexpr int kWeightBits = 2 * kFractionBits;

// The neighbours of up to a row of positions, a pixel to a word, gathered so that they are blended as a vector loop.
template <int Planes>
class Gathered {
 public:
  // Reads two pixels in this row and two in the row one stride further, so the caller must have
  // made sure that all four lie in the tile.
  void take(size_t index, const uint8_t* lowerLeft, int stride) {
    const auto lower = pixelPairAt<Planes>(lowerLeft), upper = pixelPairAt<Planes>(lowerLeft + stride);
    for (int n = 0; n < 4; ++n) pixels_[n][index] = (kNeighbours[n].dy ? upper : lower)[kNeighbours[n].dx];
  }

  // The weights are worked out again from the positions, so these must be the ones given to take,
  // in the same order and none beyond the last index taken.
  void blend(std::span<const Position> positions, uint8_t* out) const {
    for (size_t i = 0; i < positions.size(); ++i) {
      const NeighbourWeights weights = positions[i].bilinearWeights();
      for (int plane = 0; plane < Planes; ++plane) {
        uint32_t sum = 0;
        // Each plane has its own byte of the word: plane 1 of 0x302010 is 0x20.
        for (int n = 0; n < 4; ++n) sum += (pixels_[n][i] >> 8 * plane & 0xFF) * weights[n];
        out[i * Planes + plane] = sum >> kWeightBits;
      }
    }
  }

 private:
  // Nothing checks the index, so one run may not hold more than RIP_TILE_SIDE positions.
  uint32_t pixels_[4][RIP_TILE_SIDE];
};

// A neighbour without weight is not read, and the edge policy leaves no weight on one outside the region.
template <int Planes>
void blendAcrossTiles(PointSource& source, Position at, uint8_t* out) {
  const NeighbourWeights weights = at.bilinearWeights();
  std::array<uint32_t, 4> sums{};
  for (int n = 0; n < 4; ++n) {
    if (weights[n] == 0) continue;
    const uint8_t* pixel = source.colors.at(at.column() + kNeighbours[n].dx, at.row() + kNeighbours[n].dy);
    for (int i = 0; i < Planes; ++i) sums[i] += pixel[i] * weights[n];
  }
  for (int i = 0; i < Planes; ++i) out[i] = sums[i] >> kWeightBits;
}

// All the weight then falls on the lower left neighbour, and blending gives back exactly that
// pixel.
Position withoutFractions(Position at) { return {at.x & ~kFractionMask, at.y & ~kFractionMask}; }

// The pixels of the tile at a position whose right and upper neighbours lie in that tile and in the region too.
ConstBlock easyPixelsAround(PointSource& source, Position at) {
  const ConstBlock& tile = source.colors.tileAt(at.column(), at.row());
  ConstBlock easy = tile.part(RIPIntersectRRect(tile.rect, source.region));
  // Rectangles include their last column and row. If the tile and the region share columns 0 to
  // 40, the easy ones are 0 to 39, as 39 still has 40 to its right. A single shared column leaves
  // a width of 0 and so no easy position. The lower left corner stays put, so the data pointer
  // still fits.
  --easy.rect.right;
  --easy.rect.top;
  return easy;
}

// Samples as long as the positions are easy ones, and answers how many that were.
template <int Planes, bool Blends>
ZEB_HOT_LOOP size_t sampleEasyColors(const ConstBlock easy, std::span<const Position> positions,
                                     uint8_t* __restrict out) {
  const unsigned width = easy.rect.width(), height = easy.rect.height();
  Gathered<Planes> neighbours;
  size_t done = 0;
  for (; done < positions.size(); ++done) {
    const Position at = positions[done];
    // Unsigned on purpose: a position left of or below the rectangle wraps to a huge number, so
    // one comparison per axis tests both sides.
    const unsigned column = at.column() - easy.rect.left, row = at.row() - easy.rect.bottom;
    if (column >= width || row >= height) break;
    const uint8_t* pixel = easy.data + size_t{row} * easy.stride + column * Planes;
    if constexpr (Blends) {
      neighbours.take(done, pixel, easy.stride);
    } else {
      std::memcpy(out + done * Planes, pixel, Planes);
    }
  }
  // Only the positions before the first one that was not easy have been gathered. The caller deals
  // with that one.
  if constexpr (Blends) neighbours.blend(positions.first(done), out);
  return done;
}

template <int Planes, bool Blends>
size_t sampleEasy(const ConstBlock& easy, std::span<const Position> positions, uint8_t* out) {
#ifdef ZEB_AVX2_ROUTINES
  if constexpr (Blends && (Planes == 3 || Planes == 4)) {
    if (usesAvx2Routines()) return blendEasyInAvx2<Planes>(easy, positions, out);
  }
#endif
  return sampleEasyColors<Planes, Blends>(easy, positions, out);
}

template <int Planes, bool Blends>
void sampleColors(PointSource& source, std::span<const Position> positions, uint8_t* out) {
  // Each round settles one position the slow way, then as many easy ones as follow in its tile.
  // With ten positions, of which index 0 is slow and 1 to 5 are easy, the next round starts at 6.
  // As a round takes at least one, the loop ends even when none are easy.
  for (size_t i = 0; i < positions.size();) {
    const std::optional<Position> inRegion = source.edges(positions[i]);
    uint8_t* pixel = out + i++ * Planes;
    if (!inRegion) {
      std::memcpy(pixel, source.fill.data(), Planes);
      continue;
    }
    blendAcrossTiles<Planes>(source, Blends ? *inRegion : withoutFractions(*inRegion), pixel);
    // The index has already moved on, so the span and the output both start at the next position.
    // These positions skip the edge policy: one outside the region is not in the easy rectangle
    // and ends the run.
    i += sampleEasy<Planes, Blends>(easyPixelsAround(source, *inRegion), positions.subspan(i), pixel + Planes);
  }
}

template <bool Blends>
void sampleColors(PointSource& source, std::span<const Position> positions, uint8_t* out) {
  withPlanes(source.pixelBytes, [&]<int Planes>() { sampleColors<Planes, Blends>(source, positions, out); });
}

}  // namespace

// Takes the plain loop whatever the processor. The body stands only in this file, so a plane count
// that is needed elsewhere must be instantiated below.
template <int Planes>
size_t blendEasyPlainly(const ConstBlock& easy, std::span<const Position> positions, uint8_t* out) {
  return sampleEasyColors<Planes, true>(easy, positions, out);
}
template size_t blendEasyPlainly<3>(const ConstBlock&, std::span<const Position>, uint8_t*);
template size_t blendEasyPlainly<4>(const ConstBlock&, std::span<const Position>, uint8_t*);

EdgePolicy::EdgePolicy(const EFFECT_DATA& run) {
  const tagRECT &region = run.srcRegion, &bounds = run.srcBounds;
  region_ = {region.left * kWholePixel, region.top * kWholePixel, region.right * kWholePixel,
             region.bottom * kWholePixel};
  // Where the region stops short of the picture, the limit is the region's own side; where it
  // reaches the picture's edge, there is none. For columns 10 to 99 of a picture 0 to 99, the left
  // is limited and the right is open. The -1 keeps the right and upper neighbours of the last
  // position inside the region.
  unfilled_ = {region.left > bounds.left ? region_.left : INT32_MIN,
               region.top < bounds.top ? region_.top - 1 : INT32_MAX,
               region.right < bounds.right ? region_.right - 1 : INT32_MAX,
               region.bottom > bounds.bottom ? region_.bottom : INT32_MIN};
  // Without this, sides left open above could still admit positions although there is no pixel to
  // read.
  if (RIPIsRRectEmpty(region)) unfilled_ = RIP_EMPTY_RECT;
}

// Pixels come from the source image, but their size and type are taken from the destination.
// Palette indices are not interpolated, since the mean of two indices is an unrelated colour.
PointSource::PointSource(const EFFECT_DATA& run)
    : colors(run.srcImage),
      alphas(run.srcImage),
      pixelBytes(pixelBytesOf(run.dstImage)),
      interpolates(RIPGetImageType(run.dstImage) != R_IMG_PALETTED),
      region(run.srcRegion),
      alphaLimit(run.srcRegion),
      edges(run) {
  IMGColorSpecToPixel(run.colorContext, run.color, fill.data(), RIPGetImageType(run.dstImage));
}

// Colours are weighted by alpha and divided by the total, so transparent pixels do not bleed in:
// an opaque 200 and a fully transparent 40, half each, give colour 200 and alpha 127. The sums
// reach 255 x 255 x 2^kWeightBits, which fits 32 bits only while kWeightBits is at most 16.
void IMGSampleBilinearAlpha(PointSource& source, Position at, uint8_t* color, uint8_t* alpha) {
  const tagRECT& limit = source.alphaLimit;
  const int column = std::clamp(at.column(), limit.left, limit.right);
  const int row = std::clamp(at.row(), limit.bottom, limit.top);
  const NeighbourWeights weights = (source.interpolates ? at : withoutFractions(at)).bilinearWeights();

  std::array<uint32_t, 4> sums{};
  uint32_t opacity = 0;
  for (int n = 0; n < 4; ++n) {
    const int x = column + kNeighbours[n].dx, y = row + kNeighbours[n].dy;
    // A neighbour beyond the limit adds no opacity either, so the edge fades out while its colour
    // holds.
    if (weights[n] == 0 || x > limit.right || y > limit.top) continue;
    const uint32_t weight = weights[n] * source.alphas.at(x, y);
    const uint8_t* pixel = source.colors.at(x, y);
    for (int i = 0; i < source.pixelBytes; ++i) sums[i] += pixel[i] * weight;
    opacity += weight;
  }
  *alpha = opacity >> kWeightBits;
  // With no opacity there is nothing to divide by, and the colour becomes 0.
  for (int i = 0; i < source.pixelBytes; ++i) color[i] = opacity == 0 ? 0 : sums[i] / opacity;
}

void samplePoints(PointSource& source, std::span<const Position> positions, uint8_t* color, uint8_t* alpha) {
  if (!alpha) {
    return source.interpolates ? sampleColors<true>(source, positions, color)
                               : sampleColors<false>(source, positions, color);
  }
  for (const Position at : positions) {
    *alpha = 0;
    // Outside the region only the alpha is written. The colour bytes keep what they held, so a
    // caller has to go by the alpha.
    if (source.region.contains(at.column(), at.row())) IMGSampleBilinearAlpha(source, at, color, alpha);
    color += source.pixelBytes;
    ++alpha;
  }
}

void copyPixels(PointSource& source, std::span<const Position> positions, uint8_t* color, uint8_t* alpha) {
  sampleColors<false>(source, positions, color);
  if (!alpha) return;
  for (const Position at : positions) {
    // The same edge policy as for the colours, so that both come from the same pixel; a position
    // that got the fill colour gets alpha 0.
    const std::optional<Position> inRegion = source.edges(at);
    *alpha++ = inRegion ? source.alphas.at(inRegion->column(), inRegion->row()) : 0;
  }
}

}  // namespace zeb

// Nearly every sample has its four pixels inside both the region and the tile of the sample before it. That case is one
// test and a blend; only the others meet the edge policy and look for tiles.
//
// Where the processor has AVX2, pixels of three and four planes are blended four at a time: each pair of neighbours in
// a row is one 8-byte load, the bytes of a plane are set side by side with their two weights along x, and one
// multiply-add along x and one along y give each plane's exact sum, the same integers as the plain loop adds.

#include "distort/point_sampler.h"

#include <zebplatform/support/hot_loop.h>
#include <zebplatform/support/pixels.h>

#include <cstring>

#include "engine/routines.h"

#ifdef ZEB_AVX2_ROUTINES
#include <immintrin.h>
#endif

namespace zeb {
namespace {

constexpr int kWeightBits = 2 * kFractionBits;

// The neighbours of up to a row of positions, a pixel to a word, gathered so that they are blended as a vector loop.
template <int Planes>
class Gathered {
 public:
  void take(size_t index, const uint8_t* lowerLeft, int stride) {
    const auto lower = pixelPairAt<Planes>(lowerLeft), upper = pixelPairAt<Planes>(lowerLeft + stride);
    for (int n = 0; n < 4; ++n) pixels_[n][index] = (kNeighbours[n].dy ? upper : lower)[kNeighbours[n].dx];
  }

  void blend(std::span<const Position> positions, uint8_t* out) const {
    for (size_t i = 0; i < positions.size(); ++i) {
      const NeighbourWeights weights = positions[i].bilinearWeights();
      for (int plane = 0; plane < Planes; ++plane) {
        uint32_t sum = 0;
        for (int n = 0; n < 4; ++n) sum += (pixels_[n][i] >> 8 * plane & 0xFF) * weights[n];
        out[i * Planes + plane] = sum >> kWeightBits;
      }
    }
  }

 private:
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

Position withoutFractions(Position at) { return {at.x & ~kFractionMask, at.y & ~kFractionMask}; }

// The pixels of the tile at a position whose right and upper neighbours lie in that tile and in the region too.
ConstBlock easyPixelsAround(PointSource& source, Position at) {
  const ConstBlock& tile = source.colors.tileAt(at.column(), at.row());
  ConstBlock easy = tile.part(RIPIntersectRRect(tile.rect, source.region));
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
    const unsigned column = at.column() - easy.rect.left, row = at.row() - easy.rect.bottom;
    if (column >= width || row >= height) break;
    const uint8_t* pixel = easy.data + size_t{row} * easy.stride + column * Planes;
    if constexpr (Blends) {
      neighbours.take(done, pixel, easy.stride);
    } else {
      std::memcpy(out + done * Planes, pixel, Planes);
    }
  }
  if constexpr (Blends) neighbours.blend(positions.first(done), out);
  return done;
}

#ifdef ZEB_AVX2_ROUTINES

// Blends whole fours of easy positions, as long as all four are easy, and answers how many it did. Rows of three planes
// read their pairs of neighbours as 8 bytes: the lower row two bytes beyond the pair, which lie in the row above, and
// the upper row two bytes before it, which lie in the row below, so that nothing outside the tile is read.
template <int Planes>
__attribute__((target("avx2"))) size_t blendEasyFours(const ConstBlock& easy, std::span<const Position> positions,
                                                      uint8_t* out) {
  static_assert(Planes == 3 || Planes == 4);
  if (easy.rect.width() <= 0 || easy.rect.height() <= 0) return 0;
  constexpr int kUpperShift = Planes == 3 ? 2 : 0;
  const __m256i origin = _mm256_set1_epi64x(uint64_t{uint32_t(easy.rect.bottom)} << 32 | uint32_t(easy.rect.left));
  const __m256i last =
      _mm256_set1_epi64x(uint64_t{uint32_t(easy.rect.height() - 1)} << 32 | uint32_t(easy.rect.width() - 1));
  const __m256i fraction = _mm256_set1_epi32(kFractionMask), whole = _mm256_set1_epi32(kWholePixel);
  const __m256i stride = _mm256_set1_epi64x(easy.stride), planes = _mm256_set1_epi64x(Planes);
  // Each plane's two neighbours side by side, in each 8-byte half.
  const __m256i lowerPlanes = Planes == 3 ? _mm256_setr_epi8(0, 3, 1, 4, 2, 5, -1, -1, 8, 11, 9, 12, 10, 13, -1, -1, 0,
                                                             3, 1, 4, 2, 5, -1, -1, 8, 11, 9, 12, 10, 13, -1, -1)
                                          : _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4,
                                                             1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
  const __m256i upperPlanes = Planes == 3 ? _mm256_setr_epi8(2, 5, 3, 6, 4, 7, -1, -1, 10, 13, 11, 14, 12, 15, -1, -1,
                                                             2, 5, 3, 6, 4, 7, -1, -1, 10, 13, 11, 14, 12, 15, -1, -1)
                                          : lowerPlanes;
  // The weights along x as byte pairs, four times for each of two pixels.
  const __m256i acrossPairs =
      _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 8, 9, 8, 9, 8, 9, 8, 9, 0, 1, 0, 1, 0, 1, 0, 1, 8, 9, 8, 9, 8, 9, 8, 9);
  const __m128i threeOfFour = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);

  size_t done = 0;
  for (; done + 4 <= positions.size(); done += 4) {
    const __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&positions[done]));
    const __m256i offset = _mm256_sub_epi32(_mm256_srai_epi32(at, kFractionBits), origin);
    // Unsigned, so that what lies below or left of the block is far beyond it too.
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_max_epu32(offset, last), last)) != -1) break;
    const __m256i bytes =
        _mm256_add_epi64(_mm256_mul_epu32(_mm256_srli_epi64(offset, 32), stride), _mm256_mul_epu32(offset, planes));
    alignas(32) int64_t starts[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(starts), bytes);
    __m128i lower[4], upper[4];
    for (int k = 0; k < 4; ++k) {
      const uint8_t* pixel = easy.data + starts[k];
      lower[k] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixel));
      upper[k] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixel + easy.stride - kUpperShift));
    }
    const __m256i lowerRow = _mm256_shuffle_epi8(
        _mm256_set_m128i(_mm_unpacklo_epi64(lower[2], lower[3]), _mm_unpacklo_epi64(lower[0], lower[1])), lowerPlanes);
    const __m256i upperRow = _mm256_shuffle_epi8(
        _mm256_set_m128i(_mm_unpacklo_epi64(upper[2], upper[3]), _mm_unpacklo_epi64(upper[0], upper[1])), upperPlanes);

    // In each position's x word the weights along x as bytes, and in its y word those along y as words.
    const __m256i beyond = _mm256_and_si256(at, fraction), before = _mm256_sub_epi32(whole, beyond);
    const __m256i acrossWeights =
        _mm256_shuffle_epi8(_mm256_or_si256(before, _mm256_slli_epi32(beyond, 8)), acrossPairs);
    const __m256i upWeights = _mm256_or_si256(before, _mm256_slli_epi32(beyond, 16));
    const __m256i lowerSums = _mm256_maddubs_epi16(lowerRow, acrossWeights);
    const __m256i upperSums = _mm256_maddubs_epi16(upperRow, acrossWeights);
    const __m256i even =
        _mm256_madd_epi16(_mm256_unpacklo_epi16(lowerSums, upperSums), _mm256_shuffle_epi32(upWeights, 0x55));
    const __m256i odd =
        _mm256_madd_epi16(_mm256_unpackhi_epi16(lowerSums, upperSums), _mm256_shuffle_epi32(upWeights, 0xFF));
    const __m256i words =
        _mm256_packs_epi32(_mm256_srli_epi32(even, 2 * kFractionBits), _mm256_srli_epi32(odd, 2 * kFractionBits));
    const __m128i pixels = _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi16(words, words), 0b1000));
    uint8_t* to = out + done * Planes;
    if constexpr (Planes == 4) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to), pixels);
    } else {
      const __m128i packed = _mm_shuffle_epi8(pixels, threeOfFour);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(to), packed);
      _mm_storeu_si32(to + 8, _mm_srli_si128(packed, 8));
    }
  }
  return done;
}

const bool kBlendsInFours = hasAvx2();

#endif

template <int Planes, bool Blends>
size_t sampleEasy(const ConstBlock& easy, std::span<const Position> positions, uint8_t* out) {
  size_t done = 0;
#ifdef ZEB_AVX2_ROUTINES
  if constexpr (Blends && (Planes == 3 || Planes == 4)) {
    if (kBlendsInFours) done = blendEasyFours<Planes>(easy, positions, out);
  }
#endif
  return done + sampleEasyColors<Planes, Blends>(easy, positions.subspan(done), out + done * Planes);
}

template <int Planes, bool Blends>
void sampleColors(PointSource& source, std::span<const Position> positions, uint8_t* out) {
  for (size_t i = 0; i < positions.size();) {
    const std::optional<Position> inRegion = source.edges(positions[i]);
    uint8_t* pixel = out + i++ * Planes;
    if (!inRegion) {
      std::memcpy(pixel, source.fill.data(), Planes);
      continue;
    }
    blendAcrossTiles<Planes>(source, Blends ? *inRegion : withoutFractions(*inRegion), pixel);
    i += sampleEasy<Planes, Blends>(easyPixelsAround(source, *inRegion), positions.subspan(i), pixel + Planes);
  }
}

template <bool Blends>
void sampleColors(PointSource& source, std::span<const Position> positions, uint8_t* out) {
  withPlanes(source.pixelBytes, [&]<int Planes>() { sampleColors<Planes, Blends>(source, positions, out); });
}

}  // namespace

EdgePolicy::EdgePolicy(const EFFECT_DATA& run) {
  const tagRECT &region = run.srcRegion, &bounds = run.srcBounds;
  region_ = {region.left * kWholePixel, region.top * kWholePixel, region.right * kWholePixel,
             region.bottom * kWholePixel};
  unfilled_ = {region.left > bounds.left ? region_.left : INT32_MIN,
               region.top < bounds.top ? region_.top - 1 : INT32_MAX,
               region.right < bounds.right ? region_.right - 1 : INT32_MAX,
               region.bottom > bounds.bottom ? region_.bottom : INT32_MIN};
  if (RIPIsRRectEmpty(region)) unfilled_ = RIP_EMPTY_RECT;
}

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

void IMGSampleBilinearAlpha(PointSource& source, Position at, uint8_t* color, uint8_t* alpha) {
  const tagRECT& limit = source.alphaLimit;
  const int column = std::clamp(at.column(), limit.left, limit.right);
  const int row = std::clamp(at.row(), limit.bottom, limit.top);
  const NeighbourWeights weights = (source.interpolates ? at : withoutFractions(at)).bilinearWeights();

  std::array<uint32_t, 4> sums{};
  uint32_t opacity = 0;
  for (int n = 0; n < 4; ++n) {
    const int x = column + kNeighbours[n].dx, y = row + kNeighbours[n].dy;
    if (weights[n] == 0 || x > limit.right || y > limit.top) continue;
    const uint32_t weight = weights[n] * source.alphas.at(x, y);
    const uint8_t* pixel = source.colors.at(x, y);
    for (int i = 0; i < source.pixelBytes; ++i) sums[i] += pixel[i] * weight;
    opacity += weight;
  }
  *alpha = opacity >> kWeightBits;
  for (int i = 0; i < source.pixelBytes; ++i) color[i] = opacity == 0 ? 0 : sums[i] / opacity;
}

void samplePoints(PointSource& source, std::span<const Position> positions, uint8_t* color, uint8_t* alpha) {
  if (!alpha) {
    return source.interpolates ? sampleColors<true>(source, positions, color)
                               : sampleColors<false>(source, positions, color);
  }
  for (const Position at : positions) {
    *alpha = 0;
    if (source.region.contains(at.column(), at.row())) IMGSampleBilinearAlpha(source, at, color, alpha);
    color += source.pixelBytes;
    ++alpha;
  }
}

void copyPixels(PointSource& source, std::span<const Position> positions, uint8_t* color, uint8_t* alpha) {
  sampleColors<false>(source, positions, color);
  if (!alpha) return;
  for (const Position at : positions) {
    const std::optional<Position> inRegion = source.edges(at);
    *alpha++ = inRegion ? source.alphas.at(inRegion->column(), inRegion->row()) : 0;
  }
}

}  // namespace zeb

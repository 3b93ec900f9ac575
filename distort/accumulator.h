// Summing source pixels by weight.
//
// A whole pixel weighs 2^32, and a pixel that a footprint only cuts weighs the share of it that is covered, in 2^-32 of
// a pixel. The sums are exact integers. Whole pixels are counted apart from cut ones, so that no footprint is too large
// for them, and the mean is cut down to a whole level: pixels of one value give that value, however they are cut.
//
// A row's whole pixels are added from running sums that the cursor keeps for every 16th column of a row it has been
// asked for, so that a long run costs no more than a short one. Rows and columns beyond the bounds repeat the edge, so
// they take the edge's sums.
#pragma once

#include <zebimg/effects/engine.h>

#include <algorithm>
#include <array>
#include <unordered_map>
#include <vector>

#include "engine/destination_walk.h"
#include "engine/tile_reader.h"

namespace zeb {

/// Colour planes and alpha: what a pixel adds to a sum.
inline constexpr int kMaxChannels = 5;
using ChannelSums = std::array<uint64_t, kMaxChannels>;

/// Reads a run's source anywhere in the plane: colour repeats beyond the bounds, and alpha beyond the image.
class PIXELCURSOR {
 public:
  explicit PIXELCURSOR(const EFFECT_DATA& run)
      : colors_(run.srcImage),
        alphas_(run.srcImage),
        bounds_(run.srcBounds),
        image_(RIPGetImageRect(run.srcImage)),
        pixelBytes_(pixelBytesOf(run.srcImage)),
        readsAlpha_(bothHaveAlpha(run)) {}

  int pixelBytes() const { return pixelBytes_; }
  bool readsAlpha() const { return readsAlpha_; }
  const tagRECT& image() const { return image_; }

  const uint8_t* colorAt(int x, int y) {
    ++visits;
    return colors_.at(std::clamp(x, bounds_.left, bounds_.right), std::clamp(y, bounds_.bottom, bounds_.top));
  }
  uint8_t alphaAt(int x, int y) { return alphas_.at(std::min(x, image_.right), std::min(y, image_.top)); }

  /// The sums of the pixels of row y from column `first` up to but without `end`, each colour plane and then alpha.
  ChannelSums sumOfRun(int first, int end, int y);

  /// How many pixels were read one by one, which is what a footprint costs.
  uint64_t visits = 0;

 private:
  // Running sums of a row from `left`, at every `kStride` columns: entry i holds the pixels before left + i x kStride.
  static constexpr int kStride = 16;
  struct RowSums {
    int planes;
    std::vector<uint32_t> sums;

    uint32_t at(int entry, int plane) const { return sums[static_cast<size_t>(entry) * planes + plane]; }
  };

  const RowSums& colorRow(int y);
  const RowSums& alphaRow(int y);

  TileReader colors_;
  AlphaReader alphas_;
  tagRECT bounds_;
  tagRECT image_;
  int pixelBytes_;
  bool readsAlpha_;
  std::unordered_map<int, RowSums> colorRows_;
  std::unordered_map<int, RowSums> alphaRows_;
};

/// The weight of a whole pixel.
inline constexpr int kWholeShift = 32;

template <int Planes>
struct PIXELACCUM {
  using Wide = unsigned __int128;
  static constexpr int kChannels = Planes + 1;  // The last is alpha.

  void addWhole(const uint8_t* pixel, uint8_t alpha, uint64_t count) {
    for (int i = 0; i < Planes; ++i) wholeSums[i] += pixel[i] * count;
    wholeSums[Planes] += alpha * count;
    wholeCount += count;
  }
  void addCut(const uint8_t* pixel, uint8_t alpha, uint64_t weight) {
    for (int i = 0; i < Planes; ++i) cutSums[i] += Wide{pixel[i]} * weight;
    cutSums[Planes] += Wide{alpha} * weight;
    cutWeight += weight;
  }

  /// Writes the mean of each colour plane, and of alpha unless `alpha` is null, cut down to a whole level; 0 for
  /// nothing at all.
  void resolve(uint8_t* color, uint8_t* alpha) const {
    const Wide weight = (Wide{wholeCount} << kWholeShift) + cutWeight;
    if (weight == 0) {
      std::fill_n(color, Planes, 0);
      if (alpha) *alpha = 0;
      return;
    }
    // Doubles give the quotient of exact numbers to within one, which a product then settles.
    constexpr Wide kExact = Wide{1} << 53;
    const auto exact = static_cast<uint64_t>(weight);
    const double inverse = 1 / static_cast<double>(exact);
    const auto meanOf = [&](int channel) {
      const Wide total = (Wide{wholeSums[channel]} << kWholeShift) + cutSums[channel];
      if (total >= kExact || weight >= kExact) return static_cast<uint8_t>(total / weight);
      const auto sum = static_cast<uint64_t>(total);
      auto mean = static_cast<uint64_t>(static_cast<double>(sum) * inverse);
      if (mean * exact > sum) {
        --mean;
      } else if ((mean + 1) * exact <= sum) {
        ++mean;
      }
      return static_cast<uint8_t>(mean);
    };
    for (int i = 0; i < Planes; ++i) color[i] = meanOf(i);
    if (alpha) *alpha = meanOf(Planes);
  }

  std::array<uint64_t, kChannels> wholeSums{};
  uint64_t wholeCount = 0;
  std::array<Wide, kChannels> cutSums{};
  Wide cutWeight = 0;
};

// Called for most of a footprint's pixels, which a call apiece would slow down.
template <int Planes>
[[gnu::always_inline]] inline void IMGPixelAccumAddWhole(PIXELACCUM<Planes>& sum, PIXELCURSOR& source, int x, int y) {
  const uint8_t* pixel = source.colorAt(x, y);
  sum.addWhole(pixel, source.readsAlpha() ? source.alphaAt(x, y) : 0, 1);
}

/// Adds a partly covered pixel. The thinnest slivers are given a weight that still counts.
template <int Planes>
void IMGPixelAccumAddWeighted(PIXELACCUM<Planes>& sum, PIXELCURSOR& source, int x, int y, int64_t weight) {
  const uint8_t* pixel = source.colorAt(x, y);
  sum.addCut(pixel, source.readsAlpha() ? source.alphaAt(x, y) : 0, weight < 10 ? weight + 5000 : weight);
}

/// Adds the pixels of row y from column `first` up to but without `end`.
template <int Planes>
void IMGPixelAccumAddRun(PIXELACCUM<Planes>& sum, PIXELCURSOR& source, int first, int end, int y) {
  if (first >= end) return;
  const ChannelSums sums = source.sumOfRun(first, end, y);
  for (int i = 0; i < Planes; ++i) sum.wholeSums[i] += sums[i];
  if (source.readsAlpha()) sum.wholeSums[Planes] += sums[Planes];
  sum.wholeCount += end - first;
}

}  // namespace zeb

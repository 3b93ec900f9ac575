// The builders of tone tables. No argument of theirs has a range, and a histogram's sums pass 32 bits, so the
// arithmetic is in 64.

#include <zebimg/effects/tone.h>
#include <zebplatform/support/pixels.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <span>

namespace zeb {
namespace {

// Fills a caller's table with curves of 256 bytes, one after another, from level settings, sample
// and target colours, or histograms. A histogram is likewise read in blocks of 256 counts; outside
// Lab, block 0 supplies the pixel total and the channels follow it, while in Lab the channels
// start at block 0. The level steps rewrite what a curve already holds, so they can be stacked on
// an automatic stretch; the other builders write their curves afresh.
constexpr int kLevels = 256;
constexpr int kCurveCount = IMG_TONE_TABLE_SIZE / kLevels;

using ToneCurve = std::span<uint8_t, kLevels>;
using Bins = std::span<const int32_t, kLevels>;

ToneCurve curveOf(uint8_t* table, int index) { return ToneCurve(table + index * kLevels, kLevels); }
Bins binsOf(const int32_t* histogram, int block) { return Bins(histogram + block * kLevels, kLevels); }

int channelCount(unsigned type) { return type == R_IMG_PALETTED ? 3 : RIPGetTrueNumPlanesFromType(type); }

void setIdentity(ToneCurve curve) { std::iota(curve.begin(), curve.end(), uint8_t{0}); }

// The 64-bit starting value sets the type of the running sum; a plain 0 would add up in int.
int64_t sumOf(Bins bins) { return std::accumulate(bins.begin(), bins.end(), int64_t{0}); }

// Far beyond any share that means something, and small enough to be multiplied by a histogram's sum.
int64_t boundedShare(int share) { return std::clamp(share, -1'000'000, 1'000'000); }

// Stretches low..high to full range. An empty range becomes a step.
uint8_t stretched(int level, int64_t low, int64_t high) {
  // With low 50 and high 200, level 100 becomes 85. A high below low gives a negative range and so
  // a falling ramp: 255 and 0 turn level 0 into 255.
  const int64_t range = high == low ? 1 : high - low;
  return saturate(((level - low) * 255 + range / 2) / range);
}

// ---- Levels

void IMGXlateApplyLevels(ToneCurve curve, int inLow, int inHigh, int outLow, int outHigh, int gamma) {
  const double exponent = 100.0 / std::max(gamma, 1);
  for (uint8_t& entry : curve) {
    // Gamma bends the entry first, and the input range then applies to the bent value, so swapping
    // the two would change the curve. A gamma of 100 bends nothing.
    const int bent = saturate(std::pow(entry / 255.0, exponent) * 255 + 0.5);
    // With an output range of 20 to 220, a stretched value of 128 becomes 120. Widening outHigh
    // first keeps the difference of extreme arguments from overflowing.
    entry = saturate((stretched(bent, inLow, inHigh) * (int64_t{outHigh} - outLow) + 127) / 255 + outLow);
  }
}

// How many bins from `first` on can be given up without losing more than `allowance` pixels; at most all but one.
template <class Iterator>
int binsToClip(Iterator first, int64_t allowance) {
  int clipped = 0;
  // The loss counts the bin under consideration. Counts of 3, 4 and 10 with an allowance of 8 clip
  // two bins, as the third would bring the loss to 17. Empty bins go even at an allowance of 0.
  for (int64_t lost = *first; lost <= allowance && clipped < kLevels - 1; lost += *++first) ++clipped;
  return clipped;
}

void buildStretch(ToneCurve curve, Bins bins, int64_t lowAllowance, int64_t highAllowance) {
  // Stopping at 254 leaves room for high to be at least low + 1. If all pixels are at level 100
  // and nothing may be lost, the range becomes 100 to 101.
  const int low = std::min(binsToClip(bins.begin(), lowAllowance), 254);
  const int high = std::max(255 - binsToClip(bins.rbegin(), highAllowance), low + 1);
  for (int level = 0; level < kLevels; ++level) curve[level] = stretched(level, low, high);
}

// ---- Sample and target

struct Move {
  bool isUsed;
  int sample;
  int target;
};

// Scales about black.
int movedUpper(int level, const Move& upper) { return std::min(level * upper.target / std::max(upper.sample, 1), 255); }

// Scales about white.
int movedLower(int level, const Move& lower) {
  // Capping the sample at 254 keeps the divisor at 1 or more. Levels darker than the sample can
  // land below 0, hence the saturation.
  return saturate(255 - (255 - level) * (255 - lower.target) / (255 - std::min(lower.sample, 254)));
}

// Adds a bump that peaks at the sample and leaves black and white in place.
int movedMiddle(int level, const Move& middle) {
  // Clamping to 1..254 keeps both distances to the ends above zero, as they become divisors.
  // Sample 100 with target 120 moves 100 to 120 but 50 only to 55, since the rise fades with the
  // square of the distance.
  const int sample = std::clamp(middle.sample, 1, 254), rise = std::clamp(middle.target, 1, 254) - sample;
  const int fromEnd = level <= sample ? level : 255 - level;
  const int peakFromEnd = level <= sample ? sample : 255 - sample;
  return level + rise * fromEnd * fromEnd / (peakFromEnd * peakFromEnd);
}

void IMGBuildXlateSampleTargetChannel(ToneCurve curve, const Move& lower, const Move& middle, const Move& upper) {
  for (int i = 0; i < kLevels; ++i) {
    // The moves feed one another: the middle sample is compared with levels that the end moves
    // have already shifted.
    int level = i;
    if (upper.isUsed) level = movedUpper(level, upper);
    if (lower.isUsed) level = movedLower(level, lower);
    if (middle.isUsed) level = movedMiddle(level, middle);
    curve[i] = saturate(level);
  }
}

int componentOf(const CLR_COLORSPEC& color, int channels, int index) {
  if (channels == 1) return color.GetGray();
  if (channels == 3) return std::array{color.GetRed(), color.GetGreen(), color.GetBlue()}[index];
  return std::array{color.GetCyan255(), color.GetMagenta255(), color.GetYellow255(), color.GetBlack255()}[index];
}

// ---- Equalisation

// Brings the bins between a floor and a ceiling, and answers by how much they changed.
int64_t flatten(std::span<int32_t, kLevels> bins, int64_t floorPct, int64_t ceilPct) {
  const int64_t sum = sumOf(bins), peak = std::ranges::max(bins);
  const auto asCount = [](int64_t count) { return std::clamp<int64_t>(count, INT32_MIN, INT32_MAX); };
  // A ceiling percentage of 0 means the mean count and 100 the peak. With sum 25600, peak 1000 and
  // 40 percent, the ceiling is 60 + 400 = 460; a floor of 20 percent is 20.
  const int64_t ceiling = asCount((100 - ceilPct) * sum / (100 * kLevels) + peak * ceilPct / 100);
  const int64_t floor = asCount(sum * floorPct / (100 * kLevels));

  int64_t moved = 0;
  for (int32_t& bin : bins) {
    // The floor is applied last, so it wins over a lower ceiling.
    const int64_t cut = std::min<int64_t>(bin, ceiling), filled = std::max(cut, floor);
    moved += (bin - cut) + (filled - cut);
    bin = static_cast<int32_t>(filled);
  }
  return moved;
}

void IMGBuildXlateHistEqualizeChannel(Bins counts, ToneCurve curve, int shape, int floorPct, int ceilPct) {
  constexpr int kMostPasses = 10;
  std::array<int32_t, kLevels> bins;
  std::ranges::copy(counts, bins.begin());
  // Cutting and filling alter the sum and the peak, and with them the next pass's limits. Passes
  // end once one changes no more than 2.5 percent of the original count, or after ten.
  const int64_t settled = sumOf(bins) * 25 / 1000;
  for (int pass = 0; pass < kMostPasses; ++pass) {
    if (flatten(bins, boundedShare(floorPct), boundedShare(ceilPct)) <= settled) break;
  }

  // Summed again after flattening, so that the shares run up to 1.
  const int64_t total = sumOf(bins);
  int64_t reached = 0;
  for (int level = 0; level < kLevels; ++level) {
    reached += bins[level];
    const double share = total == 0 ? 0 : static_cast<double>(reached) / static_cast<double>(total);
    curve[level] = saturate((shape == IMG_EQUALIZE_CUBIC ? share * share * share : share) * 255);
  }
}

}  // namespace
}  // namespace zeb

using namespace zeb;

void IMGBuildXlateEqualize(unsigned imageType, const int32_t* histogram, uint8_t* table, const int* inLow,
                           const int* inHigh, const int* outLow, const int* outHigh, const int* gamma, int,
                           int autoFlag, int clipHigh, int clipLow) {
  if (!table || !inLow || !inHigh || !outLow || !outHigh || !gamma || (autoFlag && !histogram)) return;
  const int channels = channelCount(imageType);
  // The level steps read the curve they write, so it needs a defined start; the automatic stretch,
  // if asked for, replaces this one.
  for (int c = 0; c < channels; ++c) setIdentity(curveOf(table, c));
  if (autoFlag) IMGBuildXlateAutoEqualize(imageType, histogram, table, clipHigh, clipLow);

  for (int c = 0; c < channels; ++c) {
    const auto apply = [&](int entry) {
      IMGXlateApplyLevels(curveOf(table, c), inLow[entry], inHigh[entry], outLow[entry], outHigh[entry], gamma[entry]);
    };
    if (imageType == R_IMG_LAB) {
      apply(c);
    } else {
      // A colour channel takes its own settings first and the common ones on top. A single channel
      // has only the common ones, and Lab only its own, counted from 0.
      if (channels > 1) apply(c + 1);
      apply(IMG_ALL_CHANNELS);
    }
  }
}

void IMGBuildXlateAutoEqualize(unsigned imageType, const int32_t* histogram, uint8_t* table, int clipHigh,
                               int clipLow) {
  if (!histogram || !table) return;
  const int64_t total = sumOf(binsOf(histogram, 0));
  // Clips are in hundredths of a percent: 50 in a million pixels allows 5000. The total of block 0
  // serves for every channel.
  const auto allowance = [&](int clip) { return (total * boundedShare(clip) + 5000) / 10000; };
  const int channels = channelCount(imageType);
  const bool isLab = imageType == R_IMG_LAB;
  for (int c = 0; c < channels; ++c) {
    if (isLab && c > 0) {
      setIdentity(curveOf(table, c));
    } else {
      const Bins bins = binsOf(histogram, isLab || channels == 1 ? 0 : c + 1);
      buildStretch(curveOf(table, c), bins, allowance(clipLow), allowance(clipHigh));
    }
  }
}

void BuildXlateSampleTarget(unsigned imageType, int channel, int useShadow, CLR_COLORSPEC shadowSample,
                            CLR_COLORSPEC shadowTarget, int useMid, CLR_COLORSPEC midSample, CLR_COLORSPEC midTarget,
                            int useHighlight, CLR_COLORSPEC highlightSample, CLR_COLORSPEC highlightTarget,
                            uint8_t* table) {
  if (!table || imageType == R_IMG_LAB || imageType == R_IMG_BW) return;
  const int channels = channelCount(imageType);
  for (int c = 0; c < channels; ++c) {
    // With one channel the channel number is ignored. A channel that isn't chosen has no used
    // moves, which leaves it an identity curve.
    const bool isChosen = channel == IMG_ALL_CHANNELS || channel == c + 1 || channels == 1;
    const auto move = [&](int use, const CLR_COLORSPEC& sample, const CLR_COLORSPEC& target) {
      return Move{use && isChosen, componentOf(sample, channels, c), componentOf(target, channels, c)};
    };
    Move lower = move(useShadow, shadowSample, shadowTarget);
    Move upper = move(useHighlight, highlightSample, highlightTarget);
    if (imageType == R_IMG_CMYK) std::swap(lower, upper);  // Inks grow with darkness.
    IMGBuildXlateSampleTargetChannel(curveOf(table, c), lower, move(useMid, midSample, midTarget), upper);
  }
}

void IMGBuildXlateHistEqualize(unsigned imageType, const int32_t* histogram, uint8_t* table, int channel,
                               const int* curve, const int* floorPct, const int* ceilPct) {
  if (!histogram || !table || !curve || !floorPct || !ceilPct) return;
  // Runs over the whole table, not just the image's channels, so that curves not asked for are
  // reset to identity. The settings are read from entry 1 on.
  for (int c = 1; c <= kCurveCount; ++c) {
    if (channel == IMG_ALL_CHANNELS ? c <= channelCount(imageType) : c == channel) {
      const Bins bins = binsOf(histogram, imageType == R_IMG_LAB ? c - 1 : c);
      IMGBuildXlateHistEqualizeChannel(bins, curveOf(table, c - 1), curve[c], floorPct[c], ceilPct[c]);
    } else {
      setIdentity(curveOf(table, c - 1));
    }
  }
}

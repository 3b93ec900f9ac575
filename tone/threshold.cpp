// Threshold. The three modes are one rule, which says where the upper side starts and what becomes of each side.

#include <zebimg/effects/tone.h>
#include <zebplatform/support/vector_paths.h>

#include "tone/inks.h"
#include "tone/xlate.h"

namespace zeb {
namespace {

// Sets samples to a low or high value, or keeps them, depending on which side of a threshold a
// measure falls. The Prep stores its arguments unchecked in the effect's words, whose slots are
// named here, and refusalOfMode judges the mode later. A run condenses the words into one Rule,
// copies each source row to the output and rewrites it there, either whole pixels by their
// luminance or ink darkness, or a single channel by its own samples.
enum Word { kChannel, kLow, kThreshold, kHigh, kMode };

struct Rule {
  // Wider than a byte on purpose: threshold 255 in two-level mode gives 256, which no 8-bit
  // measure reaches, so the whole image falls on the lower side.
  uint16_t upperStart;
  bool keepsLower, keepsUpper;
  uint8_t low, high;

  template <class Sample>
  Sample outcome(uint16_t measure, Sample kept) const {
    const Sample lower = keepsLower ? kept : fromByte<Sample>(low), upper = keepsUpper ? kept : fromByte<Sample>(high);
    return measure >= upperStart ? upper : lower;
  }
};

Rule ruleOf(const IMGMAPPARAMS& effect) {
  const int32_t* words = effect.effectWords;
  bool keepsLower = words[kMode] == IMG_THRESHOLD_KEEP_BELOW, keepsUpper = words[kMode] == IMG_THRESHOLD_KEEP_ABOVE;
  // For inks a larger measure is darker, so the kept side changes over. This must come before
  // upperStart is worked out: with threshold 100, the upper side starts at 100 if the lower is
  // kept, and at 101 otherwise.
  if (effect.imageType == R_IMG_CMYK) std::swap(keepsLower, keepsUpper);
  // The threshold itself is never kept.
  const int64_t upperStart = int64_t{words[kThreshold]} + (keepsLower ? 0 : 1);
  return {saturate<uint16_t>(upperStart), keepsLower, keepsUpper, static_cast<uint8_t>(words[kLow]),
          static_cast<uint8_t>(words[kHigh])};
}

int offsetOfChannel(unsigned channel, int planes) {
  const int index = static_cast<int>(std::min<unsigned>(channel, planes)) - 1;
  // Channels count from 1 with red first, while three-plane pixels are stored blue first, so the
  // index runs backwards from red. Numbers past the last plane mean the last plane.
  return planes == 3 ? kRed - index : index;
}

uint16_t hundredfoldLuminance(uint8_t red, uint8_t green, uint8_t blue) {
  // The weights add up to 100, so the largest result is 25500 and fits 16 bits.
  return static_cast<uint16_t>(30 * red + 59 * green + 11 * blue);
}

// A pixel's luminance, or the darkness of its inks.
template <int Planes, class Sample>
uint16_t measureOf(const Sample* pixel) {
  if constexpr (Planes == 1) {
    return toByte(pixel[0]);
  } else if constexpr (Planes == 3) {
    return hundredfoldLuminance(toByte(pixel[kRed]), toByte(pixel[kGreen]), toByte(pixel[kBlue])) / 100;
  } else {
    const auto [blue, green, red] = bgrOfInks<Sample>({pixel[kCyan], pixel[kMagenta], pixel[kYellow], pixel[kBlack]});
    return 255 - hundredfoldLuminance(red, green, blue) / 100;
  }
}

template <class Sample, int Planes>
ZEB_HOT_LOOP void thresholdPixels(std::span<Sample> row, const Rule rule) {
  for (size_t x = 0; x < row.size() / Planes; ++x) {
    Sample* pixel = &row[x * Planes];
    // Measured once before the planes are overwritten, since a later reading would see changed
    // samples. Kept samples pass through 8 bits here, whereas thresholdChannel keeps them in full.
    const uint16_t measure = measureOf<Planes>(pixel);
    for (int i = 0; i < Planes; ++i) pixel[i] = rule.outcome(measure, fromByte<Sample>(toByte(pixel[i])));
  }
}

template <class Sample, int Planes>
void thresholdChannel(std::span<Sample> row, int offset, const Rule rule) {
  for (size_t i = offset; i < row.size(); i += Planes) row[i] = rule.outcome(toByte(row[i]), row[i]);
}

int threshold(const TileGroup& group, const EFFECT_DATA&, IMGPROGRESS* progress, IMGMAPPARAMS& effect) {
  const Rule rule = ruleOf(effect);
  const unsigned channel = effect.effectWords[kChannel];

  return withPixelType(effect.imageType, [&]<class Sample, int Planes>() {
    return forEachRow(group, progress, [&](int y, std::span<uint8_t> out) {
      // The row functions work in place, and thresholdChannel leaves the other planes as copied.
      copy(out, group.sourceRow(y));
      if (channel == IMG_ALL_CHANNELS) return thresholdPixels<Sample, Planes>(samplesOf<Sample>(out), rule);
      thresholdChannel<Sample, Planes>(samplesOf<Sample>(out), offsetOfChannel(channel, Planes), rule);
    });
  });
}

constexpr IMGROWPROC IMGThresholdRows = rowWorker<threshold>;

// The mode is read as the word holds at each run, since a host may change it after the Prep.
int refusalOfMode(const EFFECT_DATA&, const IMGMAPPARAMS& effect) {
  // As an unsigned number a negative mode is huge, so one comparison refuses both ends.
  return static_cast<uint32_t>(effect.effectWords[kMode]) <= IMG_THRESHOLD_TWO_LEVELS ? IMG_OK : IMG_ERR_UNSUPPORTED;
}

}  // namespace
}  // namespace zeb

using namespace zeb;

IMGMAPPARAMS* IMGThresholdPrep(unsigned imageType, unsigned channel, unsigned mode, unsigned low, unsigned threshold,
                               unsigned high, uint8_t* table) {
  if (!hasContinuousTone(imageType)) return nullptr;
  return prepare(IMG_EFFECT_NONE, imageType, [&](PreparedEffect& effect) {
    effect.traits.refusalFor = refusalOfMode;
    effect.effectWords[kChannel] = static_cast<int32_t>(channel);
    effect.effectWords[kLow] = static_cast<int32_t>(low);
    effect.effectWords[kThreshold] = static_cast<int32_t>(threshold);
    effect.effectWords[kHigh] = static_cast<int32_t>(high);
    effect.effectWords[kMode] = static_cast<int32_t>(mode);
    effect.makeParams<STATIC_CUSTOM_EFFECTPARAMS>(table);
    effect.rowProc = IMGThresholdRows;
    effect.srcRectProc = IMGSourceRectIdentity;
  });
}

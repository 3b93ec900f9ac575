// HSL extended and selective colour: adjustments with a setting for each of six hue ranges.
//
// The Prep blends the settings of neighbouring ranges into a table with an entry for every fourth hue step; the entries
// for greys follow. A batch of pixels finds its indices, fetches its entries and applies them in three loops, so that
// the look-up does not keep the arithmetic on either side of it from vectorising.

#include <zebplatform/support/vector_paths.h>

#include "tone/hls_effects.h"

namespace zeb {
namespace {

constexpr int kHueStepsPerEntry = 4;
constexpr int kEntriesPerRange = kSextant / kHueStepsPerEntry;
constexpr int kFirstGrayEntry = 6 * kEntriesPerRange;

// The setting at a hue entry, times `kEntriesPerRange`. `ranges` starts with red's.
int settingAt(const int* ranges, int entry) {
  const int range = entry / kEntriesPerRange, past = entry % kEntriesPerRange;
  return (kEntriesPerRange - past) * ranges[range] + past * ranges[(range + 1) % 6];
}

void clampInPlace(int* settings, int count, int limit) {
  for (int& setting : std::span(settings, count)) setting = std::clamp(setting, -limit, limit);
}

// ---- HSL extended ---------------------------------------------------------------------------------------------------

// For a hue entry, three shifts. For the one grey entry, the hue and saturation are those that greys are given.
struct alignas(8) HlsEntry {
  int16_t hue;
  int16_t saturation;
  int16_t lightness;
  int16_t keepsPixel;
};

int16_t within(int64_t value, int low, int high) { return static_cast<int16_t>(std::clamp<int64_t>(value, low, high)); }

void fillHlsTable(std::span<HlsEntry> table, const int* hue, const int* saturation, const int* lightness) {
  constexpr int kHalfTurn = IMG_HUE_CIRCLE / 2;
  for (int i = 0; i < kFirstGrayEntry; ++i) {
    const auto amount = [&](const int* percents) {
      const int sum = settingAt(percents + IMG_HSL_RED, i) + kEntriesPerRange * percents[IMG_HSL_MASTER];
      return within(sum * IMG_HLS_MAX / (kEntriesPerRange * 100), -IMG_HLS_MAX, IMG_HLS_MAX);
    };
    const int turn = settingAt(hue + IMG_HSL_RED, i) + 3 * kEntriesPerRange * hue[IMG_HSL_MASTER];
    table[i] = {within(turn * kHueStepsPerEntry / 180, -kHalfTurn, kHalfTurn), amount(saturation), amount(lightness)};
  }

  // The settings for greys have not been clamped.
  HlsEntry& gray = table[kFirstGrayEntry];
  const int64_t grayLightness = int64_t{lightness[IMG_HSL_MASTER]} + lightness[IMG_HSL_GRAY];
  gray.hue = within(int64_t{hue[IMG_HSL_GRAY]} * kHalfTurn / 180 + kHalfTurn, 0, IMG_HUE_CIRCLE);
  gray.saturation = within(int64_t{saturation[IMG_HSL_GRAY]} * IMG_HLS_MAX / 100, 0, IMG_HLS_MAX);
  gray.lightness = within(grayLightness * IMG_HLS_MAX / 100, -IMG_HLS_MAX, IMG_HLS_MAX);
  gray.keepsPixel = gray.hue == 0 && gray.saturation == 0 && gray.lightness == 0;
}

// This effect counts an ink, with the black under it, as covering 70 % of the light.
constexpr int kInkCover = 70;

Bgr colorOf(const Bgr& pixel) { return pixel; }

Bgr colorOf(const Inks& pixel) {
  const auto light = [&](InkOffset ink) { return std::max(255 - (pixel[ink] + pixel[kBlack]) * kInkCover / 100, 0); };
  return {light(kYellow), light(kMagenta), light(kCyan)};
}

Bgr recolored(const Bgr&, const Bgr& color, int) { return color; }

// The pixel keeps its own black, moved with the lightness, as far as the new colour has room for it.
Inks recolored(const Inks& pixel, const Bgr& color, int lightnessShift) {
  const int wanted = pixel[kBlack] - (lightnessShift > 0 ? pixel[kBlack] : 255) * lightnessShift / IMG_HLS_MAX;
  const int black = std::min(wanted, 255 - highestOf(color));
  const auto ink = [&](RgbOffset light) { return std::min((255 - color[light]) * 100 / kInkCover - black, 255); };
  return {ink(kRed), ink(kGreen), ink(kBlue), black};
}

Hls shifted(const Hls& color, const HlsEntry& entry) {
  const int saturation = movedSaturation(color, entry.saturation);
  const bool isGray = color.saturation == 0;
  return {wrappedHue((isGray ? 0 : color.hue) + entry.hue), moved(color.lightness, entry.lightness),
          isGray ? entry.saturation : saturation};
}

template <class Sample, int Planes>
ZEB_HOT_LOOP void adjustRow(std::span<uint8_t> out, std::span<const uint8_t> in, const HlsEntry* table) {
  mapBatches<Sample, Planes>(out, in, [&](auto& batch) {
    const int count = batch.size();
    PerPixel<int> hues, lightnesses, saturations, indices;
    PerPixel<HlsEntry> entries;
    for (int i = 0; i < count; ++i) {
      const Hls color = hlsOf<Sample>(colorOf(batch[i]));
      hues[i] = color.hue;
      lightnesses[i] = color.lightness;
      saturations[i] = color.saturation;
      indices[i] = color.saturation == 0 ? kFirstGrayEntry : color.hue / kHueStepsPerEntry;
    }
    for (int i = 0; i < count; ++i) entries[i] = table[indices[i]];
    for (int i = 0; i < count; ++i) {
      const HlsEntry& entry = entries[i];
      const Bgr color = bgrOf<Sample>(shifted({hues[i], lightnesses[i], saturations[i]}, entry));
      batch.set(i, choose(entry.keepsPixel, batch[i], recolored(batch[i], color, entry.lightness)));
    }
  });
}

int adjustHues(const TileGroup& group, const EFFECT_DATA&, IMGPROGRESS* progress, IMGMAPPARAMS& effect) {
  const auto* table = static_cast<const HlsEntry*>(effect.table1);
  return withColorPixels(effect.imageType, [&]<class Sample, int Planes>() {
    return forEachRow(group, progress, [&](int y, std::span<uint8_t> out) {
      adjustRow<Sample, Planes>(out, group.sourceRow(y), table);
    });
  });
}

constexpr IMGROWPROC IMGAdjustHSLExRows = rowWorker<adjustHues>;

// ---- Selective colour -----------------------------------------------------------------------------------------------

enum Word { kMode };

template <class Sample>
constexpr int kFullCover = kFullScale<Sample> + 1;

// The amount of one ink at an entry, in sample units. The grey entries run from blacks over neutrals to whites.
int inkAmount(const int* percents, int entry, int fullScale) {
  if (entry < kFirstGrayEntry) return settingAt(percents, entry) * fullScale / (kEntriesPerRange * 100);
  const int gray = entry - kFirstGrayEntry, neutrals = percents[IMG_SELECTIVE_NEUTRALS];
  const int sum = gray <= 128 ? (128 - gray) * percents[IMG_SELECTIVE_BLACKS] + gray * neutrals
                              : (gray - 128) * percents[IMG_SELECTIVE_WHITES] + (255 - gray) * neutrals;
  return sum * fullScale / (128 * 100);
}

template <class Sample>
int entryOf(const Bgr& color) {
  const Hls hls = hlsOf<Sample>(color);
  return hls.saturation == 0 ? kFirstGrayEntry + color[kRed] / kByteStep<Sample> : hls.hue / kHueStepsPerEntry;
}

// An amount counts by the share of full cover that its ink has, but at least by `leastShare`.
template <class Sample>
Inks corrected(Inks inks, const Inks& amounts, int leastShare) {
  using Wide = std::conditional_t<sizeof(Sample) == 1, int32_t, int64_t>;
  for (size_t ink = 0; ink < inks.size(); ++ink) {
    const Wide share = std::max(inks[ink], leastShare);
    inks[ink] = saturate<Sample>(inks[ink] + share * amounts[ink] / kFullCover<Sample>);
  }
  return inks;
}

template <class Sample, int Planes>
ZEB_HOT_LOOP void correctRow(std::span<uint8_t> out, std::span<const uint8_t> in, const Inks* table, bool isRelative) {
  const int leastShare = isRelative ? 0 : kFullCover<Sample>;
  mapBatches<Sample, Planes>(out, in, [&](auto& batch) {
    const int count = batch.size();
    PerPixel<int> indices;
    PerPixel<Inks> amounts;
    for (int i = 0; i < count; ++i) {
      if constexpr (Planes == 3) {
        indices[i] = entryOf<Sample>(batch[i]);
      } else {
        indices[i] = entryOf<Sample>(bgrOfInks<Sample>(batch[i]));
      }
    }
    for (int i = 0; i < count; ++i) amounts[i] = table[indices[i]];
    for (int i = 0; i < count; ++i) {
      if constexpr (Planes == 3) {
        batch.set(i, bgrOfInks<Sample>(corrected<Sample>(inksOf<Sample>(batch[i]), amounts[i], leastShare)));
      } else {
        batch.set(i, corrected<Sample>(batch[i], amounts[i], leastShare));
      }
    }
  });
}

int correctColors(const TileGroup& group, const EFFECT_DATA&, IMGPROGRESS* progress, IMGMAPPARAMS& effect) {
  const auto* table = static_cast<const Inks*>(effect.table1);
  const bool isRelative = effect.effectWords[kMode] != IMG_SELECTIVE_ABSOLUTE;
  return withColorPixels(effect.imageType, [&]<class Sample, int Planes>() {
    return forEachRow(group, progress, [&](int y, std::span<uint8_t> out) {
      correctRow<Sample, Planes>(out, group.sourceRow(y), table, isRelative);
    });
  });
}

constexpr IMGROWPROC IMGSelectiveColorRows = rowWorker<correctColors>;

}  // namespace
}  // namespace zeb

using namespace zeb;

IMGMAPPARAMS* IMGAdjustHSLExPrep(unsigned imageType, int hue[], int saturation[], int lightness[]) {
  const bool hasSettings = hue && saturation && lightness;
  if (hasSettings) {
    clampInPlace(hue, IMG_HSL_GRAY, 180);
    clampInPlace(saturation, IMG_HSL_GRAY, 100);
    clampInPlace(lightness, IMG_HSL_GRAY, 100);
  }
  return prepareHlsEffect(imageType, IMGAdjustHSLExRows, [&](PreparedEffect& effect) {
    if (!effect.refuseUnless(hasSettings)) return;
    fillHlsTable(makeTable<HlsEntry>(effect.table1, kFirstGrayEntry + 1), hue, saturation, lightness);
  });
}

IMGMAPPARAMS* IMGSelectiveColorPrep(unsigned imageType, int cyan[], int magenta[], int yellow[], int black[],
                                    int mode) {
  const std::array percents{cyan, magenta, yellow, black};
  const bool hasSettings = cyan && magenta && yellow && black;
  if (hasSettings) {
    for (int* ink : percents) clampInPlace(ink, IMG_SELECTIVE_WHITES + 1, 100);
  }
  return prepareHlsEffect(imageType, IMGSelectiveColorRows, [&](PreparedEffect& effect) {
    if (!effect.refuseUnless(hasSettings)) return;
    effect.effectWords[kMode] = mode;
    const int fullScale = has16BitSamples(imageType) ? kFullScale<uint16_t> : kFullScale<uint8_t>;
    const std::span table = makeTable<Inks>(effect.table1, kFirstGrayEntry + 256);
    for (int entry = 0; entry < std::ssize(table); ++entry) {
      std::ranges::transform(percents, table[entry].begin(),
                             [&](int* ink) { return inkAmount(ink, entry, fullScale); });
    }
  });
}

// Scan noise: each sample moves toward the mean of its 3 x 3 window, or toward the window's sample of a given rank.

#include <zebimg/effects/scan.h>

#include "arithmetic/median.h"
#include "engine/prepared.h"
#include "scan/window.h"

namespace zeb {
namespace {

enum Word { kMode = 1, kAmount = 2 };

constexpr int kFullAmount = 100;

// A sorting network, so that no branch depends on the samples. The compiler drops the steps that a rank does not need.
std::array<uint8_t, 9> sorted(const Window<1>& w) {
  std::array s{w.at(-1, -1), w.at(0, -1), w.at(1, -1), w.at(-1, 0), w.at(0, 0),
               w.at(1, 0),   w.at(-1, 1), w.at(0, 1),  w.at(1, 1)};
  const auto order = [&](int low, int high) {
    const uint8_t a = s[low], b = s[high];
    s[low] = lower(a, b);
    s[high] = higher(a, b);
  };
  order(0, 3), order(1, 7), order(2, 5), order(4, 8);
  order(0, 7), order(2, 4), order(3, 8), order(5, 6);
  order(0, 2), order(1, 3), order(4, 5), order(7, 8);
  order(1, 4), order(3, 6), order(5, 7);
  order(0, 1), order(2, 4), order(3, 5), order(6, 8);
  order(2, 3), order(4, 5), order(6, 7);
  order(1, 2), order(3, 4), order(5, 6);
  return s;
}

template <int Rank>
void rankRow(const Block& out, int y, const PaddedRows& rows) {
  filterRow<1>(out, y, rows, [](const Window<1>& w) { return sorted(w)[Rank]; });
}

void meanRow(const Block& out, int y, const PaddedRows& rows) {
  filterRow<1>(out, y, rows, [](const Window<1>& w) { return static_cast<uint8_t>(w.sumOfNine() / 9); });
}

constexpr std::array kFilterOfMode{rankRow<8>, rankRow<7>, rankRow<6>, rankRow<5>, medianRow,
                                   meanRow,    rankRow<3>, rankRow<2>, rankRow<1>, rankRow<0>};

ZEB_HOT_LOOP void scaleChange(std::span<uint8_t> filtered, const uint8_t* original, int amount) {
  for (size_t i = 0; i < filtered.size(); ++i) {
    filtered[i] = saturate(original[i] + (filtered[i] - original[i]) * amount / kFullAmount);
  }
}

// The host may change the mode after the Prep, so it is checked at each run, before the run is split; the worker asks
// too, for a record whose host has put in workers of its own.
int refusalOfMode(const EFFECT_DATA&, const IMGMAPPARAMS& effect) {
  const int32_t mode = effect.effectWords[kMode];
  return mode >= 0 && mode < std::ssize(kFilterOfMode) ? IMG_OK : IMG_ERR_UNSUPPORTED;
}

int removeNoise(const TileGroup& group, const EFFECT_DATA& band, IMGPROGRESS* progress, IMGMAPPARAMS& effect) {
  if (const int code = refusalOfMode(band, effect); code != IMG_OK) return code;
  const PaddedRows rows = centredRows(group);
  const auto filter = kFilterOfMode[effect.effectWords[kMode]];
  // From here on even a change of 1 saturates.
  const int amount = std::clamp(effect.effectWords[kAmount], -255 * kFullAmount, 255 * kFullAmount);

  return forEachRow(group, progress, [&](int y, std::span<uint8_t> out) {
    filter(group.dst, y, rows);
    if (amount != kFullAmount) scaleChange(out, rows[y], amount);
  });
}

constexpr IMGROWPROC IMGScanNoiseRows = rowWorker<removeNoise>;

}  // namespace
}  // namespace zeb

using namespace zeb;

IMGMAPPARAMS* IMGScanNoisePrep(unsigned imageType, int mode, int amount) {
  return prepare(IMG_EFFECT_SCAN_NOISE, imageType, [&](PreparedEffect& effect) {
    effect.refuseUnless(hasByteSamples(imageType));
    effect.traits.refusalFor = refusalOfMode;
    effect.effectWords[kMode] = mode;
    effect.effectWords[kAmount] = amount;
    effect.effectWords[IMG_MARGIN_WORD] = 1;
    effect.rowProc = IMGScanNoiseRows;
    effect.srcRectProc = IMGSourceRectWithMargin;
  });
}

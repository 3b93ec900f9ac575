// Scan moire: four small filters against the pattern of a printing screen.

#include <zebimg/effects/scan.h>

#include "engine/prepared.h"
#include "scan/window.h"

namespace zeb {
namespace {

enum Word { kMode = 1, kAmount = 2 };

int lowPass5x5(const TileGroup& group, const IMGPROGRESS* progress) {
  const PaddedRows rows = trailingRows(group, 2);
  RoundKernelRows kernel({252, 137, 102, -37, -26, -11}, group.dst);
  return forEachRow(group, progress, [&](int y, std::span<uint8_t>) {
    // The weights add up to 808, and 1297 / 2^20 is just under 1 / 808.
    kernel.filterRow(group.dst, y, rows, [](int sum) { return saturate(sum * 1297 >> 20); });
  });
}

int lowPass3x3(const TileGroup& group, const IMGPROGRESS* progress) {
  return filterRows<1>(group.dst, trailingRows(group, 1), progress, [](const Window<1>& w) {
    const uint16_t sum = 25 * w.centre() + 15 * w.four(1, 0) + 11 * w.four(1, 1);
    return saturate<uint8_t, uint16_t>(sum >> 7);
  });
}

int byAmount(const TileGroup& group, const IMGPROGRESS* progress, int64_t amount) {
  constexpr int kNeutral = 6, kDivisor = 50;
  // From here on even an excess of 1 saturates.
  constexpr int64_t kStrongest = 255 * kDivisor;
  const auto pull = static_cast<int16_t>(std::clamp(amount - kNeutral, -kStrongest, kStrongest));
  return filterRows<1>(group.dst, centredRows(group), progress, [pull](const Window<1>& w) {
    return saturate(w.centre() + w.excessOfNine() * pull / kDivisor);
  });
}

int lighten(const TileGroup& group) {
  return filterRows<1>(group.dst, centredRows(group), nullptr, [](const Window<1>& w) {
    const uint8_t mean = w.sumOfNine() / 9, centre = w.centre();
    const uint8_t distance = std::max(mean, centre) - std::min(mean, centre);
    return saturate<uint8_t, uint16_t>(centre + distance / 2);
  });
}

int descreen(const TileGroup& group, const EFFECT_DATA&, IMGPROGRESS* progress, IMGMAPPARAMS& effect) {
  switch (effect.effectWords[kMode]) {
    case IMG_MOIRE_LOW_PASS_5X5: return lowPass5x5(group, progress);
    case IMG_MOIRE_LOW_PASS_3X3: return lowPass3x3(group, progress);
    case IMG_MOIRE_BY_AMOUNT: return byAmount(group, progress, effect.effectWords[kAmount]);
    default: return lighten(group);
  }
}

constexpr IMGROWPROC IMGScanMoireRows = rowWorker<descreen>;

bool isMode(int mode) { return mode >= IMG_MOIRE_LOW_PASS_5X5 && mode <= IMG_MOIRE_LIGHTEN; }

// The mode is read as the word holds at each run, since a host may change it after the Prep.
int refusalOfMode(const EFFECT_DATA&, const IMGMAPPARAMS& effect) {
  return isMode(effect.effectWords[kMode]) ? IMG_OK : IMG_ERR_UNSUPPORTED;
}

// The low passes' windows lie wholly to the left of their pixels.
int marginOf(int mode) { return mode == IMG_MOIRE_LOW_PASS_5X5 ? 4 : mode == IMG_MOIRE_LOW_PASS_3X3 ? 2 : 1; }

}  // namespace
}  // namespace zeb

using namespace zeb;

IMGMAPPARAMS* IMGScanMoirePrep(unsigned imageType, int mode, int amount) {
  return prepare(IMG_EFFECT_SCAN_MOIRE, imageType, [&](PreparedEffect& effect) {
    effect.refuseUnless(hasByteSamples(imageType));
    effect.traits.refusalFor = refusalOfMode;
    effect.effectWords[kMode] = mode;
    effect.effectWords[kAmount] = amount;
    effect.effectWords[IMG_MARGIN_WORD] = marginOf(mode);
    effect.rowProc = IMGScanMoireRows;
    effect.srcRectProc = IMGSourceRectWithMargin;
    // Each row is made from the source alone, so a picture of a few tiles, such as remove moire's smaller stages,
    // may be shared out in runs of rows.
    effect.traits.cutsWithinTiles = true;
    // Every row of a group is filtered whole, so the fresh images that remove moire runs it into are not painted first.
    effect.traits.setsEveryPixel = true;
  });
}

// A duotone as one block of fixed size.

#include <zebplatform/support/guard.h>

#include <algorithm>
#include <cstddef>
#include <span>
#include <utility>

#include "duotone/settings.h"
#include "duotone/stored_color.h"

// Converts a duotone with linked handles to one flat block and back. Going out, each of the four
// inks is taken by value, put in percent if asked, and flattened into the block. Coming back, the
// block is checked first, then gathered into a Settings from which a new duotone is made. Both
// results belong to the caller.
static_assert(sizeof(XAVINKARRAY) == 2064 && offsetof(XAVINKARRAY, handles) == 2 &&
              offsetof(XAVINKARRAY, curve) == 1028 && offsetof(XAVINKARRAY, inkColor) == 2052);
static_assert(sizeof(XAVDUOTONEARRAY) == 8440 && offsetof(XAVDUOTONEARRAY, overprint) == 8256 &&
              offsetof(XAVDUOTONEARRAY, inkCount) == 8432 && offsetof(XAVDUOTONEARRAY, useOverprint) == 8436);

namespace zeb {
namespace {

// Takes an ink's amounts from one full scale to another, rounding halves away from zero.
void rescale(Ink& ink, double from, double to) {
  const auto scale = [&]<class Amount>(Amount& amount) {
    // The double keeps the fraction until the rounding. With full ink 255 and full percent 100,
    // 128 gives 50.2 and so 50, and 50 gives 127.5 and so 128. But 127 also becomes 50, so a trip
    // through percent can change an amount.
    const double scaled = amount * to / from;
    amount = static_cast<Amount>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
  };
  for (uint32_t& amount : ink.curve) scale(amount);
  for (HANDLEPOINT& point : ink.handles) scale(point.y);
}

std::span<const HANDLEPOINT> handlesOf(const XAVINKARRAY& flat) { return {flat.handles, flat.handleCount}; }

constexpr bool isByte(int64_t value) { return value >= 0 && value <= UINT8_MAX; }

bool hasByteValues(std::span<const uint32_t> curve, std::span<const HANDLEPOINT> handles) {
  return std::ranges::all_of(curve, isByte) &&
         std::ranges::all_of(handles, [](HANDLEPOINT point) { return isByte(point.x) && isByte(point.y); });
}

bool isSoundInk(const XAVINKARRAY& flat) {
  return flat.handleCount >= DUO_MIN_HANDLES && hasByteValues(flat.curve, handlesOf(flat));
}

bool isSound(const XAVDUOTONEARRAY& array) {
  // All four inks are tested, even those past inkCount, because the conversion reads them all.
  return array.inkCount >= 1 && array.inkCount <= DUO_MAX_INKS && array.useOverprint <= 1 &&
         std::ranges::all_of(array.ink, isSoundInk);
}

// The ink comes by value, so putting it in percent leaves the caller's amounts alone.
void flatten(XAVINKARRAY& flat, Ink ink, bool percent, const ColorSystem::ColorContext& context) {
  if (percent) rescale(ink, kFullInk, kFullPercent);
  flat.handleCount = ink.handleCount();
  std::ranges::copy(ink.handles, flat.handles);
  std::ranges::copy(ink.curve, flat.curve);
  flat.inkColor = storedForm(ink.color, context);
}

Ink inkOf(const XAVINKARRAY& flat, bool percent) {
  const std::span<const HANDLEPOINT> handles = handlesOf(flat);
  Ink ink{{handles.begin(), handles.end()}, std::to_array(flat.curve), adoptedColor(flat.inkColor)};
  // Only the curve and the handles' y are amounts; x is a level and stays as it is.
  if (percent) rescale(ink, kFullPercent, kFullInk);
  return ink;
}

}  // namespace
}  // namespace zeb

using namespace zeb;

XAVDUOTONEARRAY* DUOAllocateDuotoneArray() { return new (std::nothrow) XAVDUOTONEARRAY{}; }

int DUODeleteDuotoneArray(XAVDUOTONEARRAY** array) {
  // Clears the caller's pointer, so a second call deletes null, which does nothing.
  if (array) delete std::exchange(*array, nullptr);
  return 1;
}

XAVDUOTONEARRAY* DUOConvertListToArray(const DUOTONEIUI* duotone, int percent,
                                       const ColorSystem::ColorContext& context) {
  if (!duotone) return nullptr;
  return guard<XAVDUOTONEARRAY*>(nullptr, [&] {
    // Owns the block until the release below, so an exception on the way frees it.
    std::unique_ptr<XAVDUOTONEARRAY> array(require(DUOAllocateDuotoneArray()));
    for (int i = 0; i < DUO_MAX_INKS; ++i) flatten(array->ink[i], valueOf(duotone->ink[i]), percent, context);
    std::ranges::copy(duotone->overprint, array->overprint);
    array->inkCount = duotone->inkCount;
    array->useOverprint = duotone->useOverprint;
    return array.release();
  });
}

DUOTONEIUI* DUOConvertArrayToList(const XAVDUOTONEARRAY* array, int percent) {
  // This check sees the amounts as stored, so 150 percent passes as a byte. Scaled, it becomes
  // 383, and the check in the loop refuses it.
  if (!array || !isSound(*array)) return nullptr;
  return guard<DUOTONEIUI*>(nullptr, [&] {
    Settings settings{.overprints = std::to_array(array->overprint),
                      .overprintsReady = 1,
                      .inkCount = array->inkCount,
                      .useOverprint = array->useOverprint};
    for (int i = 0; i < DUO_MAX_INKS; ++i) {
      settings.inks[i] = inkOf(array->ink[i], percent);
      // A percentage above 100 would make more than full ink.
      if (!hasByteValues(settings.inks[i].curve, settings.inks[i].handles)) return static_cast<DUOTONEIUI*>(nullptr);
    }
    return makeDuotone(settings).release();
  });
}

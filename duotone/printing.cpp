// The colours that a duotone prints: its overprints and its palette.
//
// Inks mix like filters laid over each other: each passes a part of the light that the others left. The mix is in whole
// 8-bit steps and truncates, so its order matters: inks first, then overprints, each by ascending index.
//
// With overprints in use, picture each ink as covering a spot of paper from one edge up to its amount. The part of the
// spot that lies under exactly some set of inks prints as that set's colour. It reaches from where the last of the
// other inks ends to where the first of the set's own does.

#include <zebplatform/support/pixels.h>

#include <algorithm>
#include <array>
#include <span>

#include "duotone/settings.h"
#include "duotone/stored_color.h"

namespace zeb {
namespace {

using ColorSystem::ColorContext;
using Cmyk = std::array<uint8_t, 4>;
using InkColors = std::array<Cmyk, DUO_MAX_INKS>;
using Amounts = std::array<int, DUO_MAX_INKS>;

// A set of inks has bit i for ink i.
constexpr unsigned kInksOfOverprint[DUO_OVERPRINTS] = {0b0011, 0b0101, 0b1001, 0b0110, 0b1010, 0b1100,
                                                       0b0111, 0b1011, 0b1101, 0b1110, 0b1111};

constexpr bool contains(unsigned inks, int ink) { return ink >= 0 && ink < DUO_MAX_INKS && (inks >> ink & 1); }

// What has no CMYK expression leaves no mark.
Cmyk cmykOf(CLR_COLORSPEC color, const ColorContext& context) {
  WClrConvert::ConvertColorSpec(color, CLR_CMYK255, color, context);
  return {color.GetCyan255(), color.GetMagenta255(), color.GetYellow255(), color.GetBlack255()};
}

Cmyk cmykOf(const OVERPRINT& overprint) {
  const auto byte = [](int32_t component) { return static_cast<uint8_t>(std::min(component, kFullInk)); };
  return {byte(overprint.cyan), byte(overprint.magenta), byte(overprint.yellow), byte(overprint.black)};
}

OVERPRINT overprintOf(const Cmyk& cmyk) { return {cmyk[0], cmyk[1], cmyk[2], cmyk[3]}; }

CLR_COLORSPEC colorOf(const Cmyk& cmyk) {
  CLR_COLORSPEC color;
  CLR_COLORSPEC::MakeCMYK255(color, cmyk[0], cmyk[1], cmyk[2], cmyk[3]);
  return color;
}

InkColors inkColorsOf(const DUOTONEIUI& duotone, const ColorContext& context) {
  InkColors colors;
  for (int i = 0; i < DUO_MAX_INKS; ++i) colors[i] = cmykOf(duotone.ink[i].inkColor, context);
  return colors;
}

void DUOMixInk(Cmyk& mixture, const Cmyk& ink, int amount) {
  for (size_t i = 0; i < mixture.size(); ++i) {
    const int laidDown = ink[i] * amount / kFullInk;
    mixture[i] = static_cast<uint8_t>(kFullInk - (kFullInk - mixture[i]) * (kFullInk - laidDown) / kFullInk);
  }
}

void DUOMixInkFull(Cmyk& mixture, const Cmyk& ink) { DUOMixInk(mixture, ink, kFullInk); }

void DUOMixOverprint(Cmyk& mixture, const OVERPRINT& overprint, int amount) {
  DUOMixInk(mixture, cmykOf(overprint), amount);
}

bool isAffected(int overprint, int changedInk) {
  if (overprint == DUO_OVERPRINT_0123) return changedInk != DUO_NONE;
  return changedInk == DUO_ALL_INKS || contains(kInksOfOverprint[overprint], changedInk);
}

void DUOComputeOverprints(const InkColors& colors, std::span<OVERPRINT, DUO_OVERPRINTS> overprints, int changedInk,
                          int index) {
  for (int overprint = 0; overprint < DUO_OVERPRINTS; ++overprint) {
    if (overprint != index && !isAffected(overprint, changedInk)) continue;
    Cmyk mixture{};
    for (int ink = 0; ink < DUO_MAX_INKS; ++ink) {
      if (contains(kInksOfOverprint[overprint], ink)) DUOMixInkFull(mixture, colors[ink]);
    }
    overprints[overprint] = overprintOf(mixture);
  }
}

// An ink that is not in use has amount 0, and so has no share in anything.
Amounts amountsAt(const DUOTONEIUI& duotone, int level) {
  Amounts amounts{};
  if (duotone.inkCount > DUO_MAX_INKS) return amounts;
  for (int i = 0; i < duotone.inkCount; ++i) amounts[i] = saturate(duotone.ink[i].curve[level]);
  return amounts;
}

// How much of the spot lies under these inks and no others.
int shareOf(unsigned inks, const Amounts& amounts) {
  int from = 0, to = kFullInk;
  for (int ink = 0; ink < DUO_MAX_INKS; ++ink) {
    if (contains(inks, ink)) {
      to = std::min(to, amounts[ink]);
    } else {
      from = std::max(from, amounts[ink]);
    }
  }
  return std::max(to - from, 0);
}

Cmyk printed(const DUOTONEIUI& duotone, const InkColors& colors, const Amounts& amounts) {
  Cmyk mixture{};
  for (int ink = 0; ink < DUO_MAX_INKS; ++ink) {
    DUOMixInk(mixture, colors[ink], duotone.useOverprint ? shareOf(1u << ink, amounts) : amounts[ink]);
  }
  if (!duotone.useOverprint) return mixture;
  for (int overprint = 0; overprint < DUO_OVERPRINTS; ++overprint) {
    DUOMixOverprint(mixture, duotone.overprint[overprint], shareOf(kInksOfOverprint[overprint], amounts));
  }
  return mixture;
}

}  // namespace
}  // namespace zeb

using namespace zeb;

int DUOSetupOverPrint(DUOTONEIUI* duotone, int changedInk, int index, const ColorContext& context) {
  if (!duotone) return 0;
  DUOComputeOverprints(inkColorsOf(*duotone, context), duotone->overprint, changedInk, index);
  duotone->overprintsReady = 1;
  return 1;
}

int DUOSetupXavOverPrint(XAVDUOTONEARRAY* array, int changedInk, int index, const ColorContext& context) {
  if (!array) return 0;
  InkColors colors;
  for (int i = 0; i < DUO_MAX_INKS; ++i) colors[i] = cmykOf(adoptedColor(array->ink[i].inkColor), context);
  DUOComputeOverprints(colors, array->overprint, changedInk, index);
  return 1;
}

void DUOGetOverPrintColor(const OVERPRINT* overprint, CLR_COLORSPEC* color) {
  if (overprint && color) *color = colorOf(cmykOf(*overprint));
}

void DUOSetOverPrintColor(OVERPRINT* overprint, const CLR_COLORSPEC* color, const ColorContext& context) {
  if (overprint && color) *overprint = overprintOf(cmykOf(*color, context));
}

int DUOCreateDuotoneTable(const DUOTONEIUI* duotone, __RPALETTE* palette, const ColorContext& context) {
  if (!duotone || !palette) return 0;
  const InkColors colors = inkColorsOf(*duotone, context);
  for (int level = 0; level < DUO_LEVELS; ++level) {
    CLR_COLORSPEC rgb;
    WClrConvert::ConvertColorSpec(rgb, CLR_RGB, colorOf(printed(*duotone, colors, amountsAt(*duotone, level))),
                                  context);
    // This passes over an entry that the palette does not have.
    RIPSetPaletteEntry(palette, DUO_LEVELS - 1 - level, rgb.GetRed(), rgb.GetGreen(), rgb.GetBlue());
  }
  return 1;
}

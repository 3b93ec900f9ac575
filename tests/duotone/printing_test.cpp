/*
 * Recomputes by simple means what a duotone prints and compares that with the library's overprint
 * setup and its 256-entry colour table. mix lays one ink over a mixture, and printedAt splits the
 * curve amounts among inks and overprints before mixing them. randomDuotone supplies the same
 * values on each call, so a second one can serve as the untouched original or as a baseline that
 * differs in one setting.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "tests/support/duotones.h"

namespace test {
namespace {

using Cmyk = std::array<int, 4>;
using Rgb = std::array<uint8_t, 3>;

// The inks of each overprint.
const std::string kInksOf[11] = {"01", "02", "03", "12", "13", "23", "012", "013", "023", "123", "0123"};

// What shows through is multiplied: half ink, 128, on bare paper gives 128, and the same again
// gives 255 - 127 * 127 / 255 = 192. Division truncates at each step, so the order of the calls
// can change the result.
void mix(Cmyk& mixture, const Cmyk& color, int amount) {
  for (int i = 0; i < 4; ++i) mixture[i] = 255 - (255 - mixture[i]) * (255 - color[i] * amount / 255) / 255;
}

Cmyk cmykOf(const CLR_COLORSPEC& c) { return {c.GetCyan(), c.GetMagenta(), c.GetYellow(), c.GetBlack()}; }
Cmyk cmykOf(const OVERPRINT& o) { return {o.cyan, o.magenta, o.yellow, o.black}; }

// The largest sets of inks take what they have in common first, and the smaller ones what is left.
Rgb printedAt(const DUOTONEIUI& duotone, int level) {
  int left[4] = {}, shares[11] = {};
  for (int ink = 0; ink < duotone.inkCount; ++ink) left[ink] = duotone.ink[ink].curve[level];
  // Amounts of 200, 120 and 50 for inks 0, 1 and 2 give overprint "012" a share of 50, leaving
  // 150, 70 and 0. Overprint "01" then takes 70, and ink 0 prints its last 80 alone. Inks at or
  // past inkCount start at 0, so an overprint that needs one gets nothing.
  for (int k = 10; k >= 0 && duotone.useOverprint; --k) {
    shares[k] = 255;
    for (const char ink : kInksOf[k]) shares[k] = std::min(shares[k], left[ink - '0']);
    for (const char ink : kInksOf[k]) left[ink - '0'] -= shares[k];
  }
  Cmyk mixture{};
  for (int ink = 0; ink < 4; ++ink) mix(mixture, cmykOf(duotone.ink[ink].inkColor), left[ink]);
  for (int k = 0; k < 11; ++k) mix(mixture, cmykOf(duotone.overprint[k]), shares[k]);

  CLR_COLORSPEC color;
  CLR_COLORSPEC::MakeCMYK255(color, mixture[0], mixture[1], mixture[2], mixture[3]);
  WClrConvert::ConvertColorSpec(color, CLR_RGB, color, kContext);
  return color.GetRGB();
}

std::vector<Rgb> tableOf(const DUOTONEIUI& duotone, int16_t entries = 256) {
  // Entries beyond the given number keep the zeros set here, which the test with 16 entries
  // expects to find.
  __RPALETTE palette{entries, {}};
  EXPECT_EQ(DUOCreateDuotoneTable(&duotone, &palette, kContext), 1);
  std::vector<Rgb> table(256);
  for (int i = 0; i < 256; ++i) std::copy_n(&palette.entries[3 * i], 3, table[i].begin());
  return table;
}

DuotoneHandle randomDuotone() {
  std::mt19937 random(1);
  const auto pale = [&] { return static_cast<uint8_t>(random() % 160); };
  DuotoneHandle duotone = newDuotone();
  for (LINEINFODUO& ink : duotone->ink) {
    ink.inkColor = {CLR_CMYK255, {pale(), pale(), pale(), pale()}};
    for (uint32_t& amount : ink.curve) amount = random() % 256;
  }
  for (OVERPRINT& overprint : duotone->overprint) overprint = {pale(), pale(), pale(), pale()};
  return duotone;
}

TEST(Overprints, AreResetWhereTheirInkChangedOrByIndex) {
  struct Case {
    int changedInk, index;
    std::string reset;
  };
  // Ink 2 resets each overprint whose set contains it, and an index adds that single overprint. An
  // ink number that is neither an ink nor a named constant, such as 32, resets the last overprint.
  for (const auto& [changedInk, index, reset] :
       {Case{DUO_NONE, DUO_NONE, "..........."}, Case{2, DUO_NONE, ".x.x.xx.xxx"}, Case{DUO_NONE, 4, "....x......"},
        Case{DUO_NONE, 10, "..........x"}, Case{0, 9, "xxx...xxxxx"}, Case{DUO_ALL_INKS, DUO_NONE, "xxxxxxxxxxx"},
        Case{32, 1, ".x........x"}, Case{INT32_MIN, 11, "..........x"}}) {
    SCOPED_TRACE(reset);
    const DuotoneHandle before = randomDuotone(), duotone = randomDuotone();
    const std::unique_ptr<XAVDUOTONEARRAY> array(DUOConvertListToArray(duotone.get(), 0, kContext));
    duotone->overprintsReady = 0;
    EXPECT_EQ(DUOSetupOverPrint(duotone.get(), changedInk, index, kContext), 1);
    EXPECT_EQ(DUOSetupXavOverPrint(array.get(), changedInk, index, kContext), 1);
    EXPECT_EQ(duotone->overprintsReady, 1u);
    for (int k = 0; k < 11; ++k) {
      Cmyk mixture{};
      for (const char ink : kInksOf[k]) mix(mixture, cmykOf(before->ink[ink - '0'].inkColor), 255);
      EXPECT_EQ(cmykOf(duotone->overprint[k]), reset[k] == 'x' ? mixture : cmykOf(before->overprint[k])) << k;
      EXPECT_EQ(array->overprint[k], duotone->overprint[k]) << k;
    }
  }
}

TEST(Overprints, AreSetFromAnyModelAndReadAsBytes) {
  OVERPRINT overprint{300, 254, -2, 0};
  CLR_COLORSPEC color;
  DUOGetOverPrintColor(&overprint, &color);
  // Reading caps 300 at 255, while -2 comes out as its low byte, 254.
  EXPECT_EQ(color, (CLR_COLORSPEC{CLR_CMYK255, {255, 254, 254, 0}}));
  CLR_COLORSPEC::MakeRGB(color, 200, 0, 100);
  DUOSetOverPrintColor(&overprint, &color, kContext);
  // Black is 255 - 200 = 55. The rest is measured against the 200 that remains: magenta is 200 /
  // 200, or 255, and yellow is 100 / 200, or 127.5, rounded to 128.
  EXPECT_EQ(overprint, (OVERPRINT{0, 255, 128, 55}));
}

TEST(DuotoneTable, OfBlackAloneIsTheGreysAsFarAsThePaletteGoes) {
  for (const int16_t entries : {256, 16}) {
    const std::vector<Rgb> table = tableOf(*newDuotone(), entries);
    for (int i = 0; i < 256; ++i) {
      const uint8_t gray = i < entries ? i : 0;
      ASSERT_EQ(table[i], (Rgb{gray, gray, gray})) << i;
    }
  }
}

TEST(DuotoneTable, SharesTheAmountsOutAmongInksAndOverprints) {
  const DuotoneHandle duotone = randomDuotone();
  for (duotone->inkCount = 0; duotone->inkCount <= 4; ++duotone->inkCount) {
    for (duotone->useOverprint = 0; duotone->useOverprint <= 1; ++duotone->useOverprint) {
      const std::vector<Rgb> table = tableOf(*duotone);
      for (int level = 0; level < 256; ++level) {
        // The table is indexed by grey and the curves by ink, so entry 255 is level 0.
        ASSERT_EQ(table[255 - level], printedAt(*duotone, level)) << +duotone->inkCount << " inks, level " << level;
      }
    }
  }
  // The outer loop leaves inkCount at 5, the value checked here. It does not go through printedAt,
  // whose arrays have room for four inks.
  EXPECT_EQ(tableOf(*duotone), std::vector<Rgb>(256, {255, 255, 255})) << "five inks";
}

TEST(DuotoneTable, TakesExcessiveValuesAsFullInk) {
  const auto tableWith = [](uint32_t amount, int32_t component) {
    const DuotoneHandle duotone = randomDuotone();
    // With two inks and overprints on, overprint 0, the pair "01", is the one that gets a share,
    // so its changed cyan reaches the table.
    duotone->inkCount = 2;
    duotone->useOverprint = 1;
    std::ranges::fill(duotone->ink[0].curve, amount);
    duotone->overprint[0].cyan = component;
    return tableOf(*duotone);
  };
  EXPECT_EQ(tableWith(256, 256), tableWith(255, 255));
  EXPECT_EQ(tableWith(0x80000000, INT32_MAX), tableWith(255, 255));
}

}  // namespace
}  // namespace test

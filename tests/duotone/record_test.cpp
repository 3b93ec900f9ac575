/*
 * Exercises a duotone as a live record: its default inks, the editing of its handles, copying,
 * duplication and the results of calls given null. Handles form an ordered list between a head and
 * a tail that the editing calls leave in place. Several tests first use setHandles to put in lists
 * that DUOAddHandle would not produce, then compare whole duotones through describe.
 */
#include <gtest/gtest.h>
#include <zebplatform/spot_palettes.h>

#include "tests/support/duotones.h"

namespace test {
namespace {

using Names = std::vector<std::wstring>;

Names inkNames(const DUOTONEIUI& duotone) {
  Names names;
  // The name starts as "stale" so that a call which leaves it alone is noticed; a colour without a
  // name has to empty it.
  for (const LINEINFODUO& ink : duotone.ink) DUOGetColorName(names.emplace_back(L"stale"), &ink.inkColor);
  return names;
}

Names defaultInksFrom(const wchar_t* guid, std::span<const WClrPaletteMgr::Entry> entries) {
  // The default palette is shared state, so it is put back before returning. The duotone must be
  // created while the new palette is the default, because that is when its inks are chosen. The
  // added palette itself is not removed here.
  const KvoUtils::Guid previous = WClrPaletteMgr::GetDefaultSpotPaletteGuid();
  WClrPaletteMgr::Instance().AddPalette(KvoUtils::Guid(guid), entries);
  EXPECT_TRUE(WClrPaletteMgr::SetDefaultSpotPaletteGuid(KvoUtils::Guid(guid)));
  const Names names = inkNames(*newDuotone());
  WClrPaletteMgr::SetDefaultSpotPaletteGuid(previous);
  return names;
}

LINEHANDLE* add(LINEINFODUO& ink, HANDLEPOINT point) { return DUOAddHandle(&ink, &point); }

TEST(Duotone, StartsAsBlackAloneWithStraightCurves) {
  DUOTONEIUI* duotone = DUOCreateDuotone(kContext);
  EXPECT_EQ(duotone->inkCount, 1);
  EXPECT_EQ(duotone->useOverprint, 0u);
  EXPECT_EQ(duotone->overprintsReady, 1u);
  // Inks 0 to 3 are black, yellow, magenta and cyan, so overprint 02 is full magenta with black
  // and overprint 13 is full cyan with yellow.
  EXPECT_EQ(duotone->overprint[DUO_OVERPRINT_02], (OVERPRINT{0, 255, 0, 255}));
  EXPECT_EQ(duotone->overprint[DUO_OVERPRINT_13], (OVERPRINT{255, 0, 255, 0}));
  EXPECT_EQ(inkNames(*duotone), (Names{L"PANTONE Process Black C", L"PANTONE Process Yellow C",
                                       L"PANTONE Process Magenta C", L"PANTONE Process Cyan C"}));
  for (const LINEINFODUO& ink : duotone->ink) {
    EXPECT_EQ(handlesOf(ink), (Points{{0, 0}, {255, 255}}));
    for (uint32_t level = 0; level < 256; ++level) ASSERT_EQ(ink.curve[level], level);
  }
  EXPECT_EQ(DUODeleteDuotone(&duotone), 1);
  EXPECT_EQ(duotone, nullptr);
  EXPECT_EQ(DUODeleteDuotone(&duotone), 1);
}

TEST(Duotone, TakesTheNearestInksThatTheDefaultPaletteHas) {
  // Yellow is found by its name even though the entry is grey and Lemon is closer in colour. The
  // other three names are absent, so the nearest colours stand in. An empty palette leaves four
  // inks without names.
  const WClrPaletteMgr::Entry shop[] = {{L"Sky", {CLR_RGB, {40, 230, 250}}},
                                        {L"Rose", {CLR_RGB, {240, 30, 220}}},
                                        {L"PANTONE Process Yellow C", {CLR_RGB, {200, 200, 200}}},
                                        {L"Lemon", {CLR_RGB, {255, 255, 0}}},
                                        {L"Soot", {CLR_GRAY, {20}}}};
  EXPECT_EQ(defaultInksFrom(L"21000000-0000-0000-0000-000000000000", shop),
            (Names{L"Soot", L"PANTONE Process Yellow C", L"Rose", L"Sky"}));
  EXPECT_EQ(defaultInksFrom(L"22000000-0000-0000-0000-000000000000", {}), Names(4));
}

TEST(Handles, AreAddedInOrderBetweenTheEndsWhichStay) {
  const DuotoneHandle duotone = newDuotone();
  LINEINFODUO& ink = duotone->ink[0];
  LINEHANDLE* first = add(ink, {100, 1});
  add(ink, {254, 2});
  // A new handle goes in front of one with the same x, so {100, 3} ends up before the older {100,
  // 1}. Positions 0 and 255 belong to the ends and are refused.
  add(ink, {100, 3});
  add(ink, {1, -4});
  EXPECT_FALSE(add(ink, {0, 5}) || add(ink, {255, 5}));
  EXPECT_FALSE(DUODeleteHandle(&ink, ink.head) || DUODeleteHandle(&ink, ink.tail));
  EXPECT_EQ(handlesOf(ink), (Points{{0, 0}, {1, -4}, {100, 3}, {100, 1}, {254, 2}, {255, 255}}));
  EXPECT_EQ(DUODeleteHandle(&ink, first), 1);
  EXPECT_EQ(handlesOf(ink), (Points{{0, 0}, {1, -4}, {100, 3}, {254, 2}, {255, 255}}));

  // Five handles are present, so 250 of these 300 fit before the limit of 255 is reached.
  for (int i = 0; i < 300; ++i) add(ink, {50, 50});
  EXPECT_EQ(handlesOf(ink).size(), 255u);
}

TEST(Duotone, IsCopiedWhateverTheTargetsHandles) {
  const DuotoneHandle source = sampleDuotone(), target = newDuotone(), bare(new DUOTONEIUI);
  source->overprintsReady = 0;
  // Adding these one by one would swap the two at 9, because DUOAddHandle puts the later one
  // first. The copy has to keep their order, and the amount of 300 as well.
  setHandles(source->ink[0], {{0, 0}, {9, 1}, {9, 2}, {200, 300}, {255, 255}});
  setHandles(target->ink[0], {{7, 0}, {8, 0}});  // No room between the ends.
  setHandles(target->ink[2], Points(5));
  const std::string expected = describe(*source);
  const std::pair ends{target->ink[2].head, target->ink[2].tail};

  // The last round copies the source onto itself, so the expected text is taken beforehand.
  for (DUOTONEIUI* copy : {target.get(), bare.get(), source.get()}) {
    EXPECT_EQ(DUOCopyDuotone(copy, source.get()), 1);
    EXPECT_EQ(describe(*copy), expected);
  }
  // The target's end handles are kept and given new values, so pointers to them stay valid across
  // a copy.
  EXPECT_EQ(std::pair(target->ink[2].head, target->ink[2].tail), ends);
}

TEST(Duotone, IsDuplicatedExactlyAndWithOverprintsSetUp) {
  const DuotoneHandle source = sampleDuotone();
  // The x values go down from 20 to 10, and a duplicate must keep that order without sorting.
  setHandles(source->ink[0], {{20, 0}, {10, 7}, {99, 1}, {99, 2}, {255, 255}});
  EXPECT_EQ(describe(*DuotoneHandle(DUODuplicateDuotone(source.get(), kContext))), describe(*source));

  // With the flag clear, the duplicate gets fresh overprints, so it matches the source again once
  // all of the source's are set up too.
  source->overprintsReady = 0;
  const DuotoneHandle duplicate(DUODuplicateDuotone(source.get(), kContext));
  DUOSetupOverPrint(source.get(), DUO_ALL_INKS, DUO_NONE, kContext);
  EXPECT_EQ(describe(*duplicate), describe(*source));
}

TEST(Duotone, CallsFailForNull) {
  const DuotoneHandle duotone = newDuotone();
  DUOTONEIUI* some = duotone.get();
  DUOTONEPROP* property = nullptr;
  // An ink that DUOCreateDuotone did not set up refuses even a handle at {1, 1}, and no curve can
  // be made for it.
  LINEINFODUO bare;
  const ScratchFile file;
  EXPECT_FALSE(DUOCopyDuotone(some, nullptr) || DUOCopyDuotone(nullptr, some) ||
               DUODuplicateDuotone(nullptr, kContext));
  EXPECT_FALSE(DUOAddHandle(some->ink, nullptr) || add(bare, {1, 1}) || DUODeleteHandle(some->ink, nullptr));
  EXPECT_FALSE(DUOCreateLinePoints(nullptr) || DUOCreateLinePoints(&bare));
  EXPECT_FALSE(DUOSetupOverPrint(nullptr, 0, 0, kContext) || DUOSetupXavOverPrint(nullptr, 0, 0, kContext));
  EXPECT_FALSE(DUOCreateDuotoneTable(some, nullptr, kContext));
  EXPECT_FALSE(DUOSaveDuotoneFile(nullptr, file.widePath, kContext) || DUOLoadInkFile(nullptr, file.widePath));
  EXPECT_FALSE(DUOConvertListToArray(nullptr, 0, kContext) || DUOConvertArrayToList(nullptr, 0));
  EXPECT_FALSE(ConvertDUOTONEIUItoDUOTONEPROP(nullptr, &property, kContext) ||
               ConvertDUOTONEIUItoDUOTONEPROP(some, nullptr, kContext) ||
               ConvertDUOTONEPROPtoDUOTONEIUI(nullptr, some) || DeleteDuotoneProperty(nullptr));
}

}  // namespace
}  // namespace test

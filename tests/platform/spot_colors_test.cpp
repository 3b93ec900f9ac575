/*
 * Checks how spot colours are stored and how the palettes behind them are managed. A spot colour
 * carries the guid of its palette and its index there. The archive record holds both in full,
 * while the twelve-byte form has room for a short key in place of the guid, so the palette manager
 * must keep those keys distinct. The manager is one shared object, and palettes that a test adds
 * are still there for the tests that follow.
 */
#include <gtest/gtest.h>
#include <zebplatform/archive.h>
#include <zebplatform/spot_palettes.h>

#include "tests/support/stored.h"

namespace test {
namespace {

using KvoUtils::Guid;

const ColorSystem::ColorContext context;
WClrPaletteMgr& palettes = WClrPaletteMgr::Instance();

Bytes twelveBytesOf(const CLR_COLORSPEC& color) {
  CLR_COLORSPEC_125X stored;
  color.SaveIn12(stored, context);
  return bytesAt(&stored, sizeof stored);
}

// The bytes are read in place as the stored structure, so there must be at least twelve of them.
CLR_COLORSPEC colorOf(const Bytes& twelveBytes) {
  CLR_COLORSPEC color;
  return color = *reinterpret_cast<const CLR_COLORSPEC_125X*>(twelveBytes.data());
}

TEST(Guid, ParsesOnlyWellFormedText) {
  const Guid guid(L"00010203-0405-0607-0809-0a0b0c0d0eff");
  EXPECT_EQ(guid.bytes, (std::array<uint8_t, 16>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 255}));
  EXPECT_EQ(Guid(L"{00010203-0405-0607-0809-0A0B0C0D0EFF}"), guid);
  // These lack text, a closing brace, a hex digit or a hyphen, and each gives the null guid
  // instead of an error.
  for (const wchar_t* text : {L"", L"{", L"{}", L"{00010203-0405-0607-0809-0a0b0c0d0eff",
                              L"00010203-0405-0607-0809-0a0b0c0d0efg", L"00010203-0405-0607-080900a0b0c0d0eff"}) {
    EXPECT_TRUE(Guid(text).IsNull()) << text;
  }
}

TEST(StoredColor, HasItsTwelveBytes) {
  CLR_COLORSPEC black;
  palettes.GetPaletteColor(palettes.GetPaletteIDFromGuid(palettes.GetDefaultSpotPaletteGuid()), 3, black);
  // The type comes first, then three bytes of key, the index in two bytes and the channels. The
  // sixteen bytes of the guid are folded into the key by exclusive or.
  const std::pair<CLR_COLORSPEC, Bytes> cases[] = {
      {{}, Bytes(12)},
      {{CLR_CMYK, {1, 2, 3, 4}}, {2, 0, 0, 0, 0, 0, 1, 2, 3, 4, 0, 0}},
      {{CLR_LAB, {0x0102, 0x0304, 0xFF06}}, {12, 0, 0, 0, 0, 0, 2, 1, 4, 3, 6, 255}},
      {black,
       {3, 0x7c ^ 0x52 ^ 0x4b ^ 0xe8 ^ 0xd1 ^ 0x49, 0x1e ^ 0x93 ^ 0x0f ^ 0x2f ^ 0xb7, 0x5a ^ 0xd4 ^ 0xa6 ^ 0x60 ^ 0xc3,
        3, 0, 0, 0, 0, 255, 0, 0}},
  };
  for (const auto& [color, bytes] : cases) {
    EXPECT_EQ(twelveBytesOf(color), bytes);
    EXPECT_EQ(colorOf(bytes), color);
  }
}

TEST(StoredColor, HasItsArchiveRecord) {
  const CLR_COLORSPEC color{CLR_RGB48, {1, 2, 0x0403}, Guid(L"05000000-0000-0000-0000-000000000006"), 0x0807};
  const Bytes record = Bytes{105, 0, 0, 0, 1, 0, 2, 0, 3, 4, 0, 0, 5} + Bytes(14) + Bytes{6, 7, 8};
  // The record has 30 bytes, so the cut stream lacks only the last byte of the index.
  KvoUtils::MemoryStream written, whole(record), cut(firstOf(record, 29));
  KvoClr::OutputArchive out(written);
  EXPECT_TRUE(color.SaveIn(out));
  EXPECT_EQ(written.GetBytes(), record);

  KvoClr::InputArchive fromCut(cut), fromWhole(whole);
  CLR_COLORSPEC loaded;
  EXPECT_FALSE(loaded.LoadFrom(fromCut));
  // A load that fails must not leave a colour half filled.
  EXPECT_EQ(loaded, CLR_COLORSPEC());
  EXPECT_TRUE(loaded.LoadFrom(fromWhole));
  EXPECT_EQ(loaded, color);
}

TEST(SpotPalettes, HoldACopyOfWhatAHostAdds) {
  const Guid guid(L"11000000-0000-0000-0000-000000000000");
  std::wstring hostsName = L"Rust";
  const WClrPaletteMgr::Entry entries[] = {
      {L"Nothing", {}}, {L"Moss", {CLR_RGB, {60, 110, 40}}}, {hostsName, {CLR_RGB, {180, 70, 20}}}};
  const auto id = palettes.AddPalette(guid, entries);
  // The new text has the same length, so it can overwrite the old letters where they are. A
  // palette that only pointed at the host's string would lose the name Rust.
  hostsName.assign(4, L'x');
  ASSERT_NE(id, WClrPaletteMgr::kInvalidPaletteID);
  EXPECT_EQ(palettes.GetPaletteIDFromGuid(guid), id);

  CLR_COLORSPEC rust;
  EXPECT_TRUE(palettes.GetPantoneColor(id, L"Rust", rust));
  EXPECT_FALSE(palettes.GetPantoneColor(id, L"Rus", rust) || palettes.GetPaletteColor(id, 3, rust) ||
               palettes.GetPaletteColor(id, -1, rust) || palettes.GetPaletteColor(id + 1, 0, rust));
  // The failed lookups above left the colour as the first one set it, with its palette and index.
  EXPECT_EQ(rust, (CLR_COLORSPEC{CLR_RGB, {180, 70, 20}, guid, 2}));
  EXPECT_EQ(palettes.FindClosestColor(id, context, {CLR_CMYK, {0, 255, 255, 0}}), 2);
  // A colour of no type matches nothing, not even the first entry, which has none either.
  EXPECT_EQ(palettes.FindClosestColor(id, context, {}), -1);

  std::wstring name;
  palettes.GetColorName(id, colorOf(twelveBytesOf(rust)), name);
  EXPECT_EQ(name, L"Rust");
  palettes.GetColorName(id, entries[1].color, name);
  // The plain colour carries no palette, so the name is cleared instead of keeping the earlier
  // one.
  EXPECT_EQ(name, L"");

  // Stored colours could not tell these from the one above, or from ordinary colours.
  const Guid sameKey(L"00000011-0000-0000-0000-000000000000");
  // The first guid is taken, the second folds to the same three-byte key because its 0x11 moved by
  // three places, and the null guid marks colours without a palette.
  for (const Guid& refused : {guid, sameKey, Guid()}) {
    EXPECT_EQ(palettes.AddPalette(refused, entries), WClrPaletteMgr::kInvalidPaletteID);
  }
  EXPECT_EQ(palettes.GetPaletteIDFromGuid(sameKey), WClrPaletteMgr::kInvalidPaletteID);
  EXPECT_FALSE(palettes.SetDefaultSpotPaletteGuid(sameKey));
}

TEST(SpotPalettes, AColorFromElsewhereKeepsItsBytesUntilItIsRemapped) {
  const Bytes foreign{3, 9, 8, 7, 6, 5, 1, 2, 3, 4, 0, 0};
  CLR_COLORSPEC color = colorOf(foreign), again = color;
  // No palette here has this key, yet key and index must be written back unchanged.
  EXPECT_EQ(twelveBytesOf(color), foreign);

  palettes.RemapUnknownSpotToDocumentPalette(color);
  palettes.RemapUnknownSpotToDocumentPalette(again);
  EXPECT_EQ(color, (CLR_COLORSPEC{CLR_CMYK255, {1, 2, 3, 4}, palettes.GetDocumentPaletteGuid(), 0}));
  // The second colour finds the entry that the first one made, so the same unknown colour is not
  // added twice.
  EXPECT_EQ(again, color);
}

}  // namespace
}  // namespace test

/*
 * Checks a duotone's two flat byte forms, the fixed-size array and the compact property block,
 * against bytes assembled by hand from the shared samples. The tests convert a duotone to bytes
 * and compare, or feed a patched copy of the reference bytes back in. Both references describe the
 * same sample, so the patch offsets follow from how kArray and kProperty are put together. The
 * array carries finished curves, while the property block carries handles alone and its reader has
 * to rebuild the curves.
 */
#include <gtest/gtest.h>
#include <zebplatform/spot_palettes.h>

#include "tests/support/duotones.h"

namespace test {
namespace {

// One ink takes 2064 bytes: a handle area of 1028, a curve of 256 four-byte entries and a colour
// of 12. The area opens with a two-byte count followed by four-byte handles; ink 1 has three
// handles, the others two.
Bytes flatInk(int ink) {
  return patched(Bytes(1028), 0, littleEndian(2, {ink == 1 ? 3 : 2}) + sampleHandleBytes(ink)) + sampleCurveBytes(ink) +
         sampleColorBytes(ink);
}

const Bytes kArray =
    flatInk(0) + flatInk(1) + flatInk(2) + flatInk(3) + sampleOverprintBytes() + littleEndian(4, {3, 1});
// Three inks of 2064 bytes come before the last one: 3 * 2064 = 6192.
constexpr size_t kLastInk = 6192;

// The size is at 0, the ink count at 2, the overprints at 8, the handle counts at 184, the colours
// at 188, the first-handle indexes at 236 and the handles at 244. The indexes are running sums of
// the counts 2, 3, 2, 2, and nine handles of four bytes end the block at 244 + 36 = 280.
const Bytes kProperty = littleEndian(2, {280, 3}) + littleEndian(4, {1}) + sampleOverprintBytes() + Bytes{2, 3, 2, 2} +
                        sampleColorBytes(0) + sampleColorBytes(1) + sampleColorBytes(2) + sampleColorBytes(3) +
                        littleEndian(2, {0, 2, 5, 7}) + sampleHandleBytes(0) + sampleHandleBytes(1) +
                        sampleHandleBytes(2) + sampleHandleBytes(3);

DuotoneHandle fromArray(const Bytes& bytes, int percent = 0) {
  return DuotoneHandle(DUOConvertArrayToList(reinterpret_cast<const XAVDUOTONEARRAY*>(bytes.data()), percent));
}

// From an odd address, with nothing after the block.
int setFromProperty(DUOTONEIUI& duotone, const Bytes& bytes) {
  const Bytes shifted = firstOf(Bytes(1) + bytes, bytes.size() + 1);
  return ConvertDUOTONEPROPtoDUOTONEIUI(reinterpret_cast<const DUOTONEPROP*>(&shifted[1]), &duotone);
}

TEST(ArrayForm, HasItsBytes) {
  XAVDUOTONEARRAY* array = DUOAllocateDuotoneArray();
  EXPECT_EQ(bytesAt(array, sizeof *array), Bytes(8440));
  // Deletion takes the pointer's address and nulls it, so the repeated call below meets null and
  // still reports success.
  EXPECT_EQ(DUODeleteDuotoneArray(&array), 1);
  EXPECT_EQ(array, nullptr);
  EXPECT_EQ(DUODeleteDuotoneArray(&array), 1);

  array = DUOConvertListToArray(sampleDuotone().get(), 0, kContext);
  EXPECT_EQ(bytesAt(array, sizeof *array), kArray);
  DUODeleteDuotoneArray(&array);
  EXPECT_EQ(describe(*fromArray(kArray)), describe(*sampleDuotone()));
}

TEST(ArrayForm, RoundsAmountsToAndFromPercent) {
  const DuotoneHandle duotone = newDuotone();
  // Amounts go to the nearest percent: 2 is 0.78 and becomes 1, 128 is 50.2 and becomes 50, -2
  // becomes -1. A round trip can shift a value, as 1 percent is 2.55 and comes back as 3, not 2.
  setHandles(duotone->ink[3], {{0, 1}, {7, -2}, {128, 128}, {255, 2}});
  const std::unique_ptr<XAVDUOTONEARRAY> array(DUOConvertListToArray(duotone.get(), 1, kContext));
  XAVINKARRAY& flat = array->ink[3];
  EXPECT_EQ(Points(flat.handles, flat.handles + 4), (Points{{0, 0}, {7, -1}, {128, 50}, {255, 1}}));

  flat.handles[1].y = 100;
  const DuotoneHandle back(DUOConvertArrayToList(array.get(), 1));
  EXPECT_EQ(handlesOf(back->ink[3]), (Points{{0, 0}, {7, 255}, {128, 128}, {255, 3}}));
  for (uint32_t level = 0; level < 256; ++level) {
    // Adding half the divisor first makes the integer division round: level 128 gives 25855 / 510
    // = 50, and 50 percent gives 12800 / 100 = 128.
    ASSERT_EQ(flat.curve[level], (200 * level + 255) / 510);
    ASSERT_EQ(back->ink[3].curve[level], (255 * flat.curve[level] + 50) / 100);
  }
}

TEST(ArrayForm, IsRefusedForAnyValueOutOfRange) {
  // Within the last ink, 0 is the handle count, 2 the first handle's x, 8 the second handle's y,
  // and 1028 and 2048 the first and last curve entries.
  const std::pair<size_t, Bytes> patches[] = {
      {8432, {0}},
      {8432, {5}},
      {8436, {2}},
      {kLastInk, {1}},
      {kLastInk + 2, littleEndian(2, {-1})},
      {kLastInk + 8, littleEndian(2, {256})},
      {kLastInk + 2048, littleEndian(4, {256})},
      {kLastInk + 1028, littleEndian(4, {-1})},
  };
  for (const auto& [offset, patch] : patches) EXPECT_FALSE(fromArray(patched(kArray, offset, patch))) << offset;
  EXPECT_TRUE(fromArray(patched(kArray, kLastInk + 10, littleEndian(2, {-1})))) << "a slot that is not in use";

  // In percent, 100 is full ink, and more would be more than that.
  XAVDUOTONEARRAY* array = DUOConvertListToArray(sampleDuotone().get(), 1, kContext);
  const Bytes percents = bytesAt(array, sizeof *array);
  DUODeleteDuotoneArray(&array);
  const Bytes full =
      patched(patched(percents, kLastInk + 1028, littleEndian(4, {100})), kLastInk + 8, littleEndian(2, {100}));
  const DuotoneHandle duotone = fromArray(full, 1);
  ASSERT_TRUE(duotone);
  EXPECT_EQ(duotone->ink[3].curve[0], 255u);
  EXPECT_EQ(duotone->ink[3].tail->point.y, 255);
  EXPECT_FALSE(fromArray(patched(full, kLastInk + 1028, littleEndian(4, {101})), 1));
  EXPECT_FALSE(fromArray(patched(full, kLastInk + 8, littleEndian(2, {101})), 1));
}

TEST(ArrayForm, MovesAnUnknownSpotColorToTheDocumentPalette) {
  const DuotoneHandle duotone = fromArray(patched(kArray, kLastInk + 2053, {1, 2, 3}));
  EXPECT_EQ(duotone->ink[3].inkColor.spotPalette, WClrPaletteMgr::GetDocumentPaletteGuid());
}

TEST(PropertyForm, HasItsBytesAndRebuildsTheCurves) {
  const DuotoneHandle sample = sampleDuotone(), target = newDuotone();
  DUOTONEPROP* property = nullptr;
  ASSERT_EQ(ConvertDUOTONEIUItoDUOTONEPROP(sample.get(), &property, kContext), 1);
  EXPECT_EQ(bytesAt(property, property->size), kProperty);
  EXPECT_EQ(DeleteDuotoneProperty(property), 1);

  // Five handles where the sample has two, and two where it has three, make the reader both drop
  // and insert handles.
  setHandles(target->ink[0], Points(5));
  setHandles(target->ink[1], {{7, 0}, {8, 0}});  // No room between the ends.
  target->overprintsReady = 0;
  EXPECT_EQ(setFromProperty(*target, kProperty), 1);
  // The property block has no curves, so the sample's own must be recomputed from its handles
  // before the two can match.
  for (LINEINFODUO& ink : sample->ink) DUOCreateLinePoints(&ink);
  EXPECT_EQ(describe(*target), describe(*sample));
}

TEST(PropertyForm, FromOlderWritersLeavesTheOverprints) {
  const DuotoneHandle target = newDuotone();
  target->overprintsReady = 0;
  EXPECT_EQ(setFromProperty(*target, patched(kProperty, 8, Bytes(176))), 1);
  EXPECT_EQ(target->inkCount, 3);
  EXPECT_EQ(target->overprintsReady, 0u);
  EXPECT_EQ(bytesAt(target->overprint, 176), bytesAt(newDuotone()->overprint, 176));
}

// An ink count above four prints bare paper, but a duotone that holds one comes back with it.
TEST(PropertyForm, KeepsAnInkCountAboveFour) {
  for (const int inkCount : {5, 255}) {
    const DuotoneHandle target = newDuotone();
    EXPECT_EQ(setFromProperty(*target, patched(kProperty, 2, {static_cast<uint8_t>(inkCount)})), 1);
    EXPECT_EQ(target->inkCount, inkCount);
    DUOTONEPROP* property = nullptr;
    ASSERT_EQ(ConvertDUOTONEIUItoDUOTONEPROP(target.get(), &property, kContext), 1);
    EXPECT_EQ(bytesAt(property, property->size), patched(kProperty, 2, {static_cast<uint8_t>(inkCount)}));
    EXPECT_EQ(DeleteDuotoneProperty(property), 1);
  }
}

TEST(PropertyForm, ThatDoesNotAddUpChangesNothing) {
  const DuotoneHandle target = newDuotone();
  const auto cutTo = [](int size) { return patched(firstOf(kProperty, size), 0, littleEndian(2, {size})); };
  // In order: no room for the fixed part, one byte short of it, a missing handle, an ink with a
  // single handle, a surplus handle, a count beyond the block, and two first-handle indexes that
  // disagree with the counts.
  const Bytes broken[] = {
      cutTo(2),
      cutTo(243),
      cutTo(276),
      patched(cutTo(276), 187, {1}),
      patched(kProperty + Bytes(4), 0, littleEndian(2, {284})),
      patched(kProperty, 187, {255}),
      patched(kProperty, 236, littleEndian(2, {-1})),
      patched(kProperty, 240, littleEndian(2, {4})),
  };
  for (const Bytes& bytes : broken) EXPECT_EQ(setFromProperty(*target, bytes), 0) << &bytes - broken;
  EXPECT_EQ(describe(*target), describe(*newDuotone()));
}

}  // namespace
}  // namespace test

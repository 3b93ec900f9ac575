/*
 * Builds a sample duotone through the library and, apart from it, spells out the bytes expected
 * for its stored pieces, so a change to the sample's values must be made in both places. The other
 * functions write and read an ink's linked list of handles, and turn whole records into text so
 * that two can be compared as strings.
 */
#include "tests/support/duotones.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>

namespace test {

using testing::PrintToString;

DuotoneHandle newDuotone() { return DuotoneHandle(zeb::require(DUOCreateDuotone(kContext))); }

DuotoneHandle sampleDuotone() {
  DuotoneHandle duotone = newDuotone();
  for (int i = 0; i < 4; ++i) {
    LINEINFODUO& ink = duotone->ink[i];
    CLR_COLORSPEC::MakeCMYK255(ink.inkColor, 10 + i, 20, 30, 40);
    // Only the heights are set; the ends of a new ink already lie at x = 0 and x = 255.
    ink.head->point.y = i;
    ink.tail->point.y = 255 - i;
    for (int level = 0; level < 256; ++level) ink.curve[level] = (level + i) % 256;
  }
  const HANDLEPOINT third{64, 128};
  DUOAddHandle(&duotone->ink[1], &third);
  for (int i = 0; i < 11; ++i) duotone->overprint[i] = {4 * i + 1, 4 * i + 2, 4 * i + 3, 4 * i + 4};
  duotone->inkCount = 3;
  duotone->useOverprint = 1;
  return duotone;
}

Bytes sampleColorBytes(int ink) { return littleEndian(1, {3, 0, 0, 0, 0, 0, 10 + ink, 20, 30, 40, 0, 0}); }

Bytes sampleHandleBytes(int ink) {
  return ink == 1 ? littleEndian(2, {0, 1, 64, 128, 255, 254}) : littleEndian(2, {0, ink, 255, 255 - ink});
}

Bytes sampleCurveBytes(int ink) {
  Bytes bytes;
  for (int level = 0; level < 256; ++level) bytes = std::move(bytes) + littleEndian(4, {(level + ink) % 256});
  return bytes;
}

Bytes sampleOverprintBytes() {
  Bytes bytes;
  for (int component = 1; component <= 44; ++component) bytes = bytes + littleEndian(4, {component});
  return bytes;
}

void setHandles(LINEINFODUO& ink, const Points& points) {
  const HANDLEPOINT inside{128, 0};
  // Adds the handles missing between the two ends, so four points need two. Their position does
  // not matter, since the loop below overwrites each point directly, in list order and without the
  // library's checks.
  for (size_t i = 2; i < points.size(); ++i) zeb::require(DUOAddHandle(&ink, &inside));
  LINEHANDLE* handle = ink.head;
  for (const HANDLEPOINT& point : points) std::exchange(handle, handle->next)->point = point;
}

Points handlesOf(const LINEINFODUO& ink) {
  Points points;
  const LINEHANDLE* last = nullptr;
  // `last` trails one handle behind, so it is what `prev` must point to and, after the loop, what
  // `tail` must be.
  for (const LINEHANDLE* handle = ink.head; handle; last = std::exchange(handle, handle->next)) {
    EXPECT_EQ(handle->prev, last);
    points.push_back(handle->point);
  }
  EXPECT_EQ(ink.tail, last);
  EXPECT_EQ(ink.handleCount, points.size());
  return points;
}

std::string describe(const LINEINFODUO& ink) {
  std::string text = PrintToString(ink.inkColor) + "\n";
  for (const HANDLEPOINT& point : handlesOf(ink)) text += PrintToString(point);
  text += "\n";
  for (const uint32_t amount : ink.curve) text += std::to_string(amount) + " ";
  return text + "\n";
}

std::string describe(const DUOTONEIUI& duotone) {
  std::string text;
  // Takes in the inks beyond `inkCount` too, so a stray change to an unused one shows.
  for (const LINEINFODUO& ink : duotone.ink) text += describe(ink);
  return text + PrintToString(duotone.overprint) + "\n" +
         PrintToString(std::array<uint32_t, 3>{duotone.overprintsReady, duotone.inkCount, duotone.useOverprint});
}

}  // namespace test

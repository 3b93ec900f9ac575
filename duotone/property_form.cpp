// A duotone as a head and as many points as it has handles.
//
// A stored block may be shorter than a head and may lie at any address, so it is only ever read as bytes.

#include <zebplatform/support/guard.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>

#include "duotone/curve.h"
#include "duotone/settings.h"
#include "duotone/stored_color.h"

// Packs a duotone into one block, a fixed head followed by the handles of all four inks, and
// unpacks it again. The head records each ink's handle count and the index of its first point, and
// reading accepts only a head whose counts, indexes and size agree. Curves are not stored but
// drawn again from the handles. Unpacking works on a copy of the duotone's settings, which is
// assigned back at the end.
static_assert(sizeof(DUOTONEPROP) == 244 && offsetof(DUOTONEPROP, inkCount) == 2 &&
              offsetof(DUOTONEPROP, useOverprint) == 4 && offsetof(DUOTONEPROP, overprint) == 8 &&
              offsetof(DUOTONEPROP, handleCount) == 184 && offsetof(DUOTONEPROP, inkColor) == 188 &&
              offsetof(DUOTONEPROP, firstPoint) == 236);

namespace zeb {
namespace {

constexpr size_t offsetOfPoint(size_t index) { return sizeof(DUOTONEPROP) + index * sizeof(HANDLEPOINT); }

DUOTONEPROP headFor(const Settings& settings, const ColorSystem::ColorContext& context) {
  DUOTONEPROP head{.inkCount = settings.inkCount, .useOverprint = settings.useOverprint};
  std::ranges::copy(settings.overprints, head.overprint);
  int points = 0;
  for (int i = 0; i < DUO_MAX_INKS; ++i) {
    head.handleCount[i] = settings.inks[i].handleCount();
    head.inkColor[i] = storedForm(settings.inks[i].color, context);
    head.firstPoint[i] = static_cast<int16_t>(points);
    points += head.handleCount[i];
  }
  // Four inks with two handles each start at points 0, 2, 4 and 6, and the size is 244 + 8 * 4 =
  // 276. Even four counts of 255 give only 4324, well within 16 bits.
  head.size = static_cast<uint16_t>(offsetOfPoint(points));
  return head;
}

DUOTONEPROP* newBlock(const Settings& settings, const ColorSystem::ColorContext& context) {
  const DUOTONEPROP head = headFor(settings, context);
  auto* block = new std::byte[head.size];
  std::byte* end = block + sizeof head;
  // The inks follow each other in the order in which headFor counted them, which is what makes
  // firstPoint right.
  for (const Ink& ink : settings.inks) end = std::ranges::copy(std::as_bytes(std::span(ink.handles)), end).out;
  return new (block) DUOTONEPROP(head);
}

std::optional<DUOTONEPROP> soundHeadOf(const std::byte* block) {
  DUOTONEPROP head;
  // The size is read alone first, so that a block shorter than a head is refused before more of it
  // is touched.
  std::memcpy(&head.size, block, sizeof head.size);
  if (head.size < sizeof head) return std::nullopt;
  std::memcpy(&head, block, sizeof head);

  int points = 0;
  for (int i = 0; i < DUO_MAX_INKS; ++i) {
    // Each ink must start where the one before it ended, so the points have no gaps or overlaps.
    // With the exact size tested below, no index can lead outside the stated size.
    if (head.handleCount[i] < DUO_MIN_HANDLES || head.firstPoint[i] != points) return std::nullopt;
    points += head.handleCount[i];
  }
  // The ink count is not tested: above four it prints bare paper, as it does when a file holds it.
  if (head.size != offsetOfPoint(points)) return std::nullopt;
  return head;
}

void readBlock(Settings& settings, const DUOTONEPROP& head, const std::byte* block) {
  settings.inkCount = head.inkCount;
  settings.useOverprint = head.useOverprint;
  // If all eleven overprints are empty, the settings keep the overprints and ready flag they came
  // with. A single one that is not empty makes all eleven count.
  if (std::ranges::count(head.overprint, OVERPRINT{}) < DUO_OVERPRINTS) {
    settings.overprints = std::to_array(head.overprint);
    settings.overprintsReady = 1;
  }
  for (int i = 0; i < DUO_MAX_INKS; ++i) {
    Ink& ink = settings.inks[i];
    ink.color = head.inkColor[i];
    ink.handles.resize(head.handleCount[i]);
    std::memcpy(ink.handles.data(), block + offsetOfPoint(head.firstPoint[i]), ink.handleBytes());
    // If no handle has a usable amount, this draws nothing and the ink keeps the curve it had
    // before.
    drawCurve(ink.handles, ink.curve);
  }
}

}  // namespace
}  // namespace zeb

using namespace zeb;

int ConvertDUOTONEIUItoDUOTONEPROP(const DUOTONEIUI* duotone, DUOTONEPROP** property,
                                   const ColorSystem::ColorContext& context) {
  if (!duotone || !property) return 0;
  return guard(0, [&] {
    *property = newBlock(valueOf(*duotone), context);
    return 1;
  });
}

int ConvertDUOTONEPROPtoDUOTONEIUI(const DUOTONEPROP* property, DUOTONEIUI* duotone) {
  if (!property || !duotone) return 0;
  const auto* block = reinterpret_cast<const std::byte*>(property);
  const std::optional<DUOTONEPROP> head = soundHeadOf(block);
  if (!head) return 0;
  return guard(0, [&] {
    Settings settings = valueOf(*duotone);
    readBlock(settings, *head, block);
    // Nothing before this changes the duotone, so a refused block leaves it as it was.
    assign(*duotone, settings);
    return 1;
  });
}

int DeleteDuotoneProperty(DUOTONEPROP* property) {
  if (!property) return 0;
  // The block was allocated as an array of bytes in newBlock, so it must be deleted as one and not
  // as a DUOTONEPROP.
  delete[] reinterpret_cast<std::byte*>(property);
  return 1;
}

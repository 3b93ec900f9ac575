// A duotone as a plain value.
//
// The host's records keep their handles in linked lists, which are awkward to copy and easy to leave half changed. So
// whatever replaces a record's contents takes its value, changes that, and assigns it back in one step that either
// happens whole or not at all.
#pragma once

#include <zebimg/duotone.h>
#include <zebplatform/support/handles.h>

#include <array>
#include <vector>

namespace zeb {

using DuotoneHandle = Handle<DUOTONEIUI, static_cast<int (*)(DUOTONEIUI*)>(DUODeleteDuotone)>;

inline constexpr int kFullInk = 255;
inline constexpr int kFullPercent = 100;

using Points = std::vector<HANDLEPOINT>;
using Curve = std::array<uint32_t, DUO_LEVELS>;

struct Ink {
  uint8_t handleCount() const { return static_cast<uint8_t>(handles.size()); }
  size_t handleBytes() const { return handles.size() * sizeof(HANDLEPOINT); }

  Points handles;  ///< From head to tail; at most `DUO_MAX_HANDLES`.
  Curve curve{};
  CLR_COLORSPEC color;
};

struct Settings {
  std::array<Ink, DUO_MAX_INKS> inks;
  std::array<OVERPRINT, DUO_OVERPRINTS> overprints{};
  uint32_t overprintsReady = 0;
  uint8_t inkCount = 0;
  uint32_t useOverprint = 0;
};

/// It has `handleCount` handles; those that the list lacks are (0, 0).
Ink valueOf(const LINEINFODUO& ink);
Settings valueOf(const DUOTONEIUI& duotone);

/// When memory runs out these throw, and the record is as it was.
void assign(LINEINFODUO& ink, const Ink& value);
void assign(DUOTONEIUI& duotone, const Settings& value);

DuotoneHandle makeDuotone(const Settings& value);

}  // namespace zeb

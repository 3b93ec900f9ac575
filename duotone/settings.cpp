/*
 * Turns the host's duotone records into plain values and back. Reading gathers each handle list
 * into a vector. Writing first sets spare handles aside, which may throw, and only then overwrites
 * lists, curves and colours in code that must not, so a failure comes before the first change.
 */
#include "duotone/settings.h"

#include <algorithm>

#include "duotone/handle_list.h"

namespace zeb {
namespace {

void assignWith(SpareHandles& spares, LINEINFODUO& ink, const Ink& value) noexcept {
  resizeList(ink, value.handles.size(), spares);
  // The walk relies on the list now having as many handles as the value; a shorter one would lead
  // it to null.
  LINEHANDLE* handle = ink.head;
  for (const HANDLEPOINT& point : value.handles) {
    handle->point = point;
    handle = handle->next;
  }
  std::ranges::copy(value.curve, ink.curve);
  ink.inkColor = value.color;
}

}  // namespace

Ink valueOf(const LINEINFODUO& ink) {
  Ink value{pointsOf(ink), std::to_array(ink.curve), ink.inkColor};
  // This also cuts a list that is longer than the count: with a count of 3, a list of 5 keeps its
  // first 3.
  value.handles.resize(ink.handleCount);
  return value;
}

Settings valueOf(const DUOTONEIUI& duotone) {
  Settings value{{}, std::to_array(duotone.overprint), duotone.overprintsReady, duotone.inkCount, duotone.useOverprint};
  for (int i = 0; i < DUO_MAX_INKS; ++i) value.inks[i] = valueOf(duotone.ink[i]);
  return value;
}

void assign(LINEINFODUO& ink, const Ink& value) {
  SpareHandles spares;
  spares.provideFor(ink, value.handles.size());
  assignWith(spares, ink, value);
}

void assign(DUOTONEIUI& duotone, const Settings& value) {
  SpareHandles spares;
  for (int i = 0; i < DUO_MAX_INKS; ++i) spares.provideFor(duotone.ink[i], value.inks[i].handles.size());
  for (int i = 0; i < DUO_MAX_INKS; ++i) assignWith(spares, duotone.ink[i], value.inks[i]);
  std::ranges::copy(value.overprints, duotone.overprint);
  duotone.overprintsReady = value.overprintsReady;
  duotone.inkCount = value.inkCount;
  duotone.useOverprint = value.useOverprint;
}

DuotoneHandle makeDuotone(const Settings& value) {
  DuotoneHandle duotone(new DUOTONEIUI);
  assign(*duotone, value);
  return duotone;
}

}  // namespace zeb

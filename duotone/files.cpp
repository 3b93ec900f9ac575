// Duotone files and ink files.
//
//   duotone file   the eleven overprints, the ink count (1 byte), four ink sections, four exact sections
//   ink file       one ink section, one exact section
//   ink section    the colour (12 bytes), the handle count (1 byte), the handles with y in percent
//   exact section  the same handles as they are; older files end before these sections
//
// Nothing in a file says how long it is, so a reader takes the counts at their word and refuses a file that ends
// before them. A save that writes over the old file in place can be cut short between pages, leaving the start of
// the new file on the rest of the old one (or on zeros); the readers refuse what such a mixture shows and no writer
// makes, so that it fails to load rather than loading as handles that nobody set.

#include <zebplatform/stream.h>
#include <zebplatform/support/guard.h>

#include <algorithm>
#include <span>
#include <utility>

#include "duotone/settings.h"
#include "duotone/stored_color.h"

static_assert(sizeof(HANDLEPOINT) == 4 && offsetof(HANDLEPOINT, y) == 2);
static_assert(sizeof(zeb::Settings::overprints) == 176);

namespace zeb {
namespace {

using ColorSystem::ColorContext;
using KvoUtils::FileStream;
using KvoUtils::Stream;
using Path = KvoPlatform::KvoStringT<wchar_t>;

// Takes the handles' amounts from one full scale to another. Unlike in the array form, negative ones round up.
Points rescaled(Points handles, int from, int to) {
  for (HANDLEPOINT& point : handles) point.y = static_cast<int16_t>((point.y * to + from / 2) / from);
  return handles;
}

// A stream remembers a write that failed.
void writeInks(Stream& stream, std::span<const Ink> inks, const ColorContext& context) {
  for (const Ink& ink : inks) {
    stream.WriteValues(storedForm(ink.color, context), ink.handleCount());
    stream.Write(rescaled(ink.handles, kFullInk, kFullPercent).data(), ink.handleBytes());
  }
  for (const Ink& ink : inks) stream.Write(ink.handles.data(), ink.handleBytes());
}

void write(Stream& stream, const Ink& ink, const ColorContext& context) { writeInks(stream, {&ink, 1}, context); }

void write(Stream& stream, const Settings& settings, const ColorContext& context) {
  stream.WriteValues(settings.overprints, settings.inkCount);
  writeInks(stream, settings.inks, context);
}

// Whether handles stand as a record's do, which a torn file's as a rule do not: at levels 0..255, the head's below the
// tail's, and those between them in ascending x strictly inside them.
bool inOrder(const Points& handles) {
  const auto isLevel = [](const HANDLEPOINT& point) { return point.x >= 0 && point.x < DUO_LEVELS; };
  const auto inner = std::span(handles).subspan(1, handles.size() - 2);
  const int16_t headX = handles.front().x, tailX = handles.back().x;
  return std::ranges::all_of(handles, isLevel) && headX < tailX && std::ranges::is_sorted(inner, {}, &HANDLEPOINT::x) &&
         (inner.empty() || (headX < inner.front().x && inner.back().x < tailX));
}

// Leaves the amounts in percent.
bool readInkSection(Stream& stream, Ink& ink) {
  CLR_COLORSPEC_125X color;
  uint8_t handleCount = 0;
  if (!stream.ReadValues(color, handleCount) || handleCount < DUO_MIN_HANDLES) return false;
  ink.color.LoadFrom12(color);
  ink.handles.resize(handleCount);
  return stream.Read(ink.handles.data(), ink.handleBytes());
}

// The exact handles are those of the percent section, as a writer rounds them.
bool readExactSection(Stream& stream, Ink& ink) {
  Points exact(ink.handles.size());
  if (!stream.Read(exact.data(), ink.handleBytes()) || rescaled(exact, kFullInk, kFullPercent) != ink.handles) {
    return false;
  }
  ink.handles = std::move(exact);
  return true;
}

bool readInks(Stream& stream, std::span<Ink> inks) {
  for (Ink& ink : inks) {
    if (!readInkSection(stream, ink)) return false;
  }
  const bool isOlderFile = stream.GetSize() - stream.GetPosition() < sizeof(HANDLEPOINT);
  for (Ink& ink : inks) {
    if (isOlderFile) {
      ink.handles = rescaled(ink.handles, kFullPercent, kFullInk);
    } else if (!readExactSection(stream, ink)) {
      return false;
    }
  }
  return std::ranges::all_of(inks, inOrder, &Ink::handles);
}

bool read(Stream& stream, Ink& ink) { return readInks(stream, {&ink, 1}); }

bool read(Stream& stream, Settings& settings) {
  // An ink count above four is kept as it is: it prints bare paper, and never makes more inks be read.
  return stream.ReadValues(settings.overprints, settings.inkCount) && readInks(stream, settings.inks);
}

template <class Record>
bool save(const Record* record, const Path& path, const ColorContext& context) {
  if (!record) return false;
  return guard(false, [&] {
    const auto file = FileStream::Create(path);
    if (!file) return false;
    write(*file, valueOf(*record), context);
    return file->Commit();
  });
}

template <class Record>
bool load(Record* record, const Path& path) {
  if (!record) return false;
  return guard(false, [&] {
    const auto file = FileStream::OpenForRead(path);
    auto value = valueOf(*record);
    if (!file || !read(*file, value)) return false;
    assign(*record, value);
    return true;
  });
}

}  // namespace
}  // namespace zeb

using namespace zeb;

int DUOSaveDuotoneFile(const DUOTONEIUI* duotone, const Path& path, const ColorContext& context) {
  return save(duotone, path, context);
}

int DUOLoadDuotoneFile(DUOTONEIUI* duotone, const Path& path) { return load(duotone, path); }

int DUOSaveInkFile(const LINEINFODUO* ink, const Path& path, const ColorContext& context) {
  return save(ink, path, context);
}

int DUOLoadInkFile(LINEINFODUO* ink, const Path& path) { return load(ink, path); }

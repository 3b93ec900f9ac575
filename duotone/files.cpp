// Duotone files and ink files.
//
//   duotone file   the eleven overprints, the ink count (1 byte), four ink sections, four exact sections
//   ink file       one ink section, one exact section
//   ink section    the colour (12 bytes), the handle count (1 byte), the handles with y in percent
//   exact section  the same handles as they are; older files end before these sections

#include <zebplatform/stream.h>
#include <zebplatform/support/guard.h>

#include <span>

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

bool readInkSection(Stream& stream, Ink& ink) {
  CLR_COLORSPEC_125X color;
  uint8_t handleCount = 0;
  if (!stream.ReadValues(color, handleCount) || handleCount < DUO_MIN_HANDLES) return false;
  ink.color.LoadFrom12(color);
  ink.handles.resize(handleCount);
  if (!stream.Read(ink.handles.data(), ink.handleBytes())) return false;
  ink.handles = rescaled(ink.handles, kFullPercent, kFullInk);
  return true;
}

bool readInks(Stream& stream, std::span<Ink> inks) {
  for (Ink& ink : inks) {
    if (!readInkSection(stream, ink)) return false;
  }
  const bool isOlderFile = stream.GetSize() - stream.GetPosition() < sizeof(HANDLEPOINT);
  if (isOlderFile) return true;
  for (Ink& ink : inks) {
    if (!stream.Read(ink.handles.data(), ink.handleBytes())) return false;
  }
  return true;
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

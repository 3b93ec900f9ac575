// Duotones and inks in the tagged archives of the host's documents.
//
// A record is a tag 1 with its fields, then an empty tag 0. Tags come in descending order of their ids, so a reader
// skips the higher ones that a newer writer added, and knows from a lower one that an older writer left its own out.

#include <zebplatform/archive.h>
#include <zebplatform/support/guard.h>

#include "duotone/settings.h"

namespace zeb {
namespace {

using KvoClr::InputArchive;
using KvoClr::OutputArchive;

enum TagId : int32_t { kEndTag, kFieldsTag };

struct TagHeader {
  int32_t id;
  uint32_t length;
};
static_assert(sizeof(TagHeader) == 8 && sizeof(Curve) == 1024);

bool DUOArchiveBeginTag(OutputArchive& archive, TagId id) {
  archive.WriteValues(TagHeader{id, 0});
  return archive.PushTag();
}

// Whether the archive now stands at the content of that tag.
bool DUOArchiveFindTag(InputArchive& archive, TagId id) {
  TagHeader header;
  while (archive.ReadValues(header) && archive.Require(header.length <= archive.GetRemaining())) {
    if (header.id == id) return true;
    if (header.id < id) {
      archive.PutBack(sizeof header);
      return false;
    }
    archive.SkipTag(header.length);
  }
  return false;
}

void writeFields(OutputArchive& archive, const Ink& ink);
void writeFields(OutputArchive& archive, const Settings& settings);
void readFields(InputArchive& archive, Ink& ink);
void readFields(InputArchive& archive, Settings& settings);

bool writeRecord(OutputArchive& archive, const auto& value) {
  DUOArchiveBeginTag(archive, kFieldsTag);
  writeFields(archive, value);
  archive.EndTag();
  DUOArchiveBeginTag(archive, kEndTag);
  return archive.EndTag();
}

bool readRecord(InputArchive& archive, auto& value) {
  if (DUOArchiveFindTag(archive, kFieldsTag)) readFields(archive, value);
  DUOArchiveFindTag(archive, kEndTag);
  return archive.GetStatus();
}

void writeFields(OutputArchive& archive, const Ink& ink) {
  archive.WriteValues(ink.handleCount());
  archive.WriteBytes(ink.handles.data(), ink.handleBytes());
  archive.WriteValues(ink.curve);
  ink.color.SaveIn(archive);
}

void readFields(InputArchive& archive, Ink& ink) {
  uint8_t handleCount = 0;
  archive.ReadValues(handleCount);
  archive.Require(handleCount >= DUO_MIN_HANDLES);
  ink.handles.resize(handleCount);
  archive.ReadBytes(ink.handles.data(), ink.handleBytes());
  archive.ReadValues(ink.curve);
  ink.color.LoadFrom(archive);
}

void writeFields(OutputArchive& archive, const Settings& settings) {
  for (const Ink& ink : settings.inks) writeRecord(archive, ink);
  archive.WriteValues(settings.overprints, settings.overprintsReady, settings.inkCount, settings.useOverprint);
}

void readFields(InputArchive& archive, Settings& settings) {
  for (Ink& ink : settings.inks) readRecord(archive, ink);
  archive.ReadValues(settings.overprints, settings.overprintsReady, settings.inkCount, settings.useOverprint);
}

bool save(const auto& record, OutputArchive& archive) {
  return archive.Require(guard(false, [&] { return writeRecord(archive, valueOf(record)); }));
}

bool load(auto& record, InputArchive& archive) {
  return archive.Require(guard(false, [&] {
    auto value = valueOf(record);
    if (!readRecord(archive, value)) return false;
    assign(record, value);
    return true;
  }));
}

}  // namespace
}  // namespace zeb

using namespace zeb;

bool LINEINFODUO::SaveIn(OutputArchive& archive) const { return save(*this, archive); }
bool LINEINFODUO::LoadFrom(InputArchive& archive) { return load(*this, archive); }
bool DUOTONEIUI::SaveIn(OutputArchive& archive) const { return save(*this, archive); }
bool DUOTONEIUI::LoadFrom(InputArchive& archive) { return load(*this, archive); }

/*
 * Checks the archived form of duotones and of their single inks. A record is a run of tags, each
 * with an id, a length and its content, and ends with tag 0. The fields lie in tag 1, and those of
 * a duotone hold four ink records of the same form. The helpers build these bytes by hand, to
 * compare with what is saved and to load in good, newer, older and broken variants.
 */
#include <gtest/gtest.h>

#include "tests/support/duotones.h"

namespace test {
namespace {

Bytes tag(int id, const Bytes& content = {}) { return littleEndian(4, {id, std::ssize(content)}) + content; }

Bytes inkFields(int ink, const Bytes& handles) {
  // The colour takes 30 bytes: 4 for the constant, four components of 2 and 18 zeros.
  const Bytes color = littleEndian(4, {CLR_CMYK255}) + littleEndian(2, {10 + ink, 20, 30, 40}) + Bytes(18);
  // A handle takes 4 bytes, so 8 bytes of them give a count of 2.
  return littleEndian(1, {std::ssize(handles) / 4}) + handles + sampleCurveBytes(ink) + color;
}

Bytes inkRecord(int ink) { return tag(1, inkFields(ink, sampleHandleBytes(ink))) + tag(0); }

// The sample's fields, with something else for ink 2.
Bytes fieldsWith(const Bytes& inkTwo, uint8_t inkCount = 3) {
  return inkRecord(0) + inkRecord(1) + inkTwo + inkRecord(3) + sampleOverprintBytes() + littleEndian(4, {1}) +
         Bytes{inkCount} + littleEndian(4, {1});
}

const Bytes kRecord = tag(1, fieldsWith(inkRecord(2))) + tag(0);

Bytes saved(const auto& record) {
  KvoUtils::MemoryStream stream;
  KvoClr::OutputArchive archive(stream);
  EXPECT_TRUE(record.SaveIn(archive));
  return stream.GetBytes();
}

// A load that succeeds must have read all the bytes.
bool load(auto& record, const Bytes& bytes) {
  KvoUtils::MemoryStream stream(bytes);
  KvoClr::InputArchive archive(stream);
  const bool loaded = record.LoadFrom(archive);
  EXPECT_EQ(archive.GetStatus(), loaded);
  EXPECT_TRUE(!loaded || archive.GetRemaining() == 0);
  return loaded;
}

TEST(DuotoneArchive, HasItsBytes) {
  const DuotoneHandle sample = sampleDuotone(), target(new DUOTONEIUI);
  EXPECT_EQ(saved(*sample), kRecord);
  EXPECT_EQ(saved(sample->ink[1]), inkRecord(1));
  EXPECT_TRUE(load(*target, kRecord));
  EXPECT_EQ(describe(*target), describe(*sample));
  // An ink's record does not say which ink it is, so that of ink 3 loads into ink 1.
  EXPECT_TRUE(load(target->ink[1], inkRecord(3)));
  EXPECT_EQ(describe(target->ink[1]), describe(sample->ink[3]));

  sample->overprintsReady = 0;
  // The flag starts the last 9 bytes of the fields (4 + 1 + 4), and the closing tag takes 8 more,
  // hence 17 from the end.
  EXPECT_EQ(saved(*sample), patched(kRecord, kRecord.size() - 17, {0}));
  sample->ink[0].handleCount = 3;
  EXPECT_EQ(saved(sample->ink[0]), tag(1, inkFields(0, sampleHandleBytes(0) + Bytes(4))) + tag(0));
}

TEST(DuotoneArchive, SkipsTheTagsOfNewerWriters) {
  const Bytes news = tag(7, {1, 2, 3});
  const Bytes inkTwo = news + tag(1, inkFields(2, sampleHandleBytes(2))) + news + tag(0);
  const DuotoneHandle target = newDuotone();
  EXPECT_TRUE(load(*target, news + tag(2) + tag(1, fieldsWith(inkTwo)) + news + tag(0)));
  EXPECT_EQ(describe(*target), describe(*sampleDuotone()));
}

TEST(DuotoneArchive, LeavesAloneWhatOlderWritersLeftOut) {
  const DuotoneHandle target = newDuotone();
  // An end tag alone is a valid record that sets nothing.
  EXPECT_TRUE(load(*target, tag(0)));
  EXPECT_EQ(describe(*target), describe(*newDuotone()));
  // Ink 2 comes without fields and keeps what it had, while ink 3 after it is still read.
  EXPECT_TRUE(load(*target, tag(1, fieldsWith(tag(0))) + tag(0)));
  EXPECT_EQ(describe(target->ink[2]), describe(newDuotone()->ink[2]));
  EXPECT_EQ(describe(target->ink[3]), describe(sampleDuotone()->ink[3]));
}

TEST(DuotoneArchive, KeepsAnInkCountAboveFour) {
  const DuotoneHandle sample = sampleDuotone(), target = newDuotone();
  sample->inkCount = 5;
  EXPECT_TRUE(load(*target, tag(1, fieldsWith(inkRecord(2), 5)) + tag(0)));
  EXPECT_EQ(describe(*target), describe(*sample));
}

TEST(DuotoneArchive, ThatIsBrokenChangesNothing) {
  const DuotoneHandle target = newDuotone();
  const Bytes oneHandle = tag(1, inkFields(2, Bytes(4))) + tag(0);
  // The second one's outer length claims one byte more than follows its header. A length of -8, if
  // followed, would lead from the end of the header back to its start, again and again.
  const Bytes broken[] = {
      tag(1, fieldsWith(oneHandle)) + tag(0),      patched(kRecord, 4, littleEndian(4, {std::ssize(kRecord) - 7})),
      patched(kRecord, 12, littleEndian(4, {-1})), patched(kRecord, kRecord.size() - 4, {1}),
      littleEndian(4, {2, -8}) + kRecord,          firstOf(kRecord, kRecord.size() - 1),
      tag(1, firstOf(inkRecord(0), 500)),          {},
  };
  for (const Bytes& bytes : broken) EXPECT_FALSE(load(*target, bytes)) << &bytes - broken;
  EXPECT_FALSE(load(target->ink[0], oneHandle));
  // Some of these break only after whole inks or at the very end, so a load may not change the
  // record before all of it has proved good.
  EXPECT_EQ(describe(*target), describe(*newDuotone()));
}

TEST(DuotoneArchive, ReportsAStreamThatTakesNothing) {
  const ScratchFile file;
  file.write({});
  // The stream is open for reading alone, so the save has to report that its bytes went nowhere.
  const auto readOnly = KvoUtils::FileStream::OpenForRead(file.widePath);
  KvoClr::OutputArchive archive(*readOnly);
  EXPECT_FALSE(newDuotone()->SaveIn(archive));
}

}  // namespace
}  // namespace test

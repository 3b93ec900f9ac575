#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zebplatform/archive.h>
#include <zebplatform/stream.h>

#include "tests/support/stored.h"

namespace test {
namespace {

namespace fs = std::filesystem;
using namespace KvoUtils;

bool replace(std::wstring_view path, uint16_t contents) {
  const auto stream = FileStream::Create(path);
  return stream && stream->WriteValues(contents) && stream->Commit();
}

TEST(FileStream, ReplacesTheFileOnlyWhenCommitted) {
  const ScratchFile file;
  file.write({1, 2, 3});
  fs::permissions(file.path, fs::perms(0640));

  EXPECT_TRUE(FileStream::Create(file.widePath)->WriteValues(uint8_t{9}));
  EXPECT_EQ(file.read(), (Bytes{1, 2, 3}));
  EXPECT_EQ(file.filesInFolder(), 1);

  EXPECT_TRUE(replace(file.widePath, 0x0504));
  EXPECT_EQ(file.read(), (Bytes{4, 5}));
  EXPECT_EQ(fs::status(file.path).permissions(), fs::perms(0640));
  EXPECT_EQ(file.filesInFolder(), 1);
}

TEST(FileStream, WritesThroughALink) {
  const ScratchFile file, link;
  fs::create_symlink(fs::relative(file.path, link.folder), link.path);
  for (const uint8_t contents : {7, 8}) {  // The first time it leads to nothing.
    EXPECT_TRUE(replace(link.widePath, contents));
    EXPECT_EQ(file.read(), (Bytes{contents, 0}));
  }
  EXPECT_TRUE(is_symlink(link.path));
}

TEST(FileStream, RefusesWhatIsNoRegularFile) {
  const ScratchFile pipe, file;
  ASSERT_EQ(mkfifo(pipe.path.c_str(), 0600), 0);
  file.write({1});
  for (const std::wstring& path : {pipe.widePath, pipe.folder.wstring(), file.widePath + L"/below", std::wstring(),
                                   file.widePath + L'\0' + L"more", file.widePath + wchar_t(0x7FFFFFFF)}) {
    EXPECT_FALSE(FileStream::OpenForRead(path));
    EXPECT_FALSE(FileStream::Create(path));
  }
}

TEST(FileStream, ReadsAllOrNothing) {
  const ScratchFile file;
  file.write({1, 2, 3});
  const auto stream = FileStream::OpenForRead(file.widePath);
  uint32_t tooLong = 0;
  uint16_t word = 0;
  EXPECT_FALSE(stream->ReadValues(tooLong));
  EXPECT_TRUE(stream->ReadValues(word));
  EXPECT_EQ(word, 0x0201);
  EXPECT_FALSE(stream->WriteValues(word));
  EXPECT_FALSE(stream->IsValid());
}

TEST(Archive, FillsInTheLengthsOfNestedTagsInAFile) {
  const ScratchFile file;
  const auto stream = FileStream::Create(file.widePath);
  Serialization::OutputArchive archive(*stream);
  for (const uint32_t id : {7, 8}) {
    archive.WriteValues(id, uint32_t{0});
    archive.PushTag();
  }
  archive.WriteValues(uint32_t{70});
  archive.EndTag();
  archive.WriteValues(uint32_t{80});
  EXPECT_TRUE(archive.EndTag());
  EXPECT_FALSE(archive.EndTag());
  EXPECT_FALSE(archive.WriteValues(uint32_t{90}));
  EXPECT_TRUE(stream->Commit());
  EXPECT_EQ(file.read(), littleEndian(4, {7, 16, 8, 4, 70, 80}));
}

TEST(Archive, StaysFailedAfterSkippingTooFar) {
  MemoryStream stream({1, 2, 3});
  Serialization::InputArchive archive(stream);
  uint8_t byte = 0;
  EXPECT_TRUE(archive.SkipTag(3) && archive.PutBack(2) && archive.ReadValues(byte));
  EXPECT_FALSE(archive.SkipTag(2));
  EXPECT_FALSE(archive.ReadValues(byte));
  EXPECT_EQ(byte, 2);
}

}  // namespace
}  // namespace test

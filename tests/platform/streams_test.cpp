/*
 * Saves and reads small files through FileStream and the archives, then checks the bytes,
 * permissions and file count that result. A save runs from Create, which starts a draft in the
 * file's folder, through WriteValues to Commit, which puts the contents in place. A stream dropped
 * before Commit leaves the old contents. The later tests fork writers that die or stay alive in
 * mid-save and check which drafts the next save clears away. Those children leave through _exit,
 * so that neither destructors nor the rest of the test run go on in them.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zebplatform/archive.h>
#include <zebplatform/stream.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/stored.h"

namespace test {
namespace {

namespace fs = std::filesystem;
using namespace KvoUtils;

// Stops at the first step that fails, so false can mean a refused path as well as a failed write
// or commit. The value goes out as two bytes, low byte first: 0x0504 becomes {4, 5}.
bool replace(std::wstring_view path, uint16_t contents) {
  const auto stream = FileStream::Create(path);
  return stream && stream->WriteValues(contents) && stream->Commit();
}

TEST(FileStream, ReplacesTheFileOnlyWhenCommitted) {
  const ScratchFile file;
  file.write({1, 2, 3});
  fs::permissions(file.path, fs::perms(0640));

  // The temporary stream is destroyed at the end of this statement without a Commit, so its draft
  // must be gone by the time the files are counted.
  EXPECT_TRUE(FileStream::Create(file.widePath)->WriteValues(uint8_t{9}));
  EXPECT_EQ(file.read(), (Bytes{1, 2, 3}));
  EXPECT_EQ(file.filesInFolder(), 1);

  EXPECT_TRUE(replace(file.widePath, 0x0504));
  EXPECT_EQ(file.read(), (Bytes{4, 5}));
  EXPECT_EQ(fs::status(file.path).permissions(), fs::perms(0640));
  EXPECT_EQ(file.filesInFolder(), 1);
}

// A file with a single name is replaced whole, never written over, so a crash leaves the old file or the new one.
TEST(FileStream, PutsANewFileInThePlaceOfAFileWithOneName) {
  const ScratchFile file;
  file.write({1, 2, 3});
  struct stat before {
  }, after{};
  ASSERT_EQ(stat(file.path.c_str(), &before), 0);
  // An open descriptor keeps the old inode and its bytes alive after the name has moved on to the
  // new file.
  const int old = open(file.path.c_str(), O_RDONLY);

  EXPECT_TRUE(replace(file.widePath, 0x0504));
  ASSERT_EQ(stat(file.path.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(file.read(), (Bytes{4, 5}));
  // Asks for one byte more than the old file holds: a count of 3 and an untouched zero at the end
  // show that it neither grew nor shrank.
  Bytes kept(4);
  EXPECT_EQ(pread(old, kept.data(), kept.size(), 0), 3);
  EXPECT_EQ(kept, (Bytes{1, 2, 3, 0}));
  close(old);
}

TEST(FileStream, WritesThroughALink) {
  const ScratchFile file, link;
  // The target is given relative to the link's own folder, so it resolves only if the link is
  // followed from there and not from the working directory.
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
  // The file has to exist: a path cut off at the embedded null would then open it, and "/below"
  // fails because its parent is no folder.
  file.write({1});
  for (const std::wstring& path :
       {pipe.widePath, pipe.folder.wstring(), file.widePath + L"/below", std::wstring(),
        file.widePath + L'\0' + L"more", file.widePath + wchar_t(0x7FFFFFFF), file.widePath + wchar_t(0x110000),
        file.widePath + wchar_t(0xD800), file.widePath + L"\xD83C\xDFA8" /* UTF-16's halves of one character */}) {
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
  // Four bytes are asked of a file of three. The failed read must consume nothing, since the next
  // one still gets bytes 1 and 2, which make 0x0201.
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
    // The zero holds the place of the length that EndTag fills in later, so it must be the last
    // value written before PushTag.
    archive.WriteValues(id, uint32_t{0});
    archive.PushTag();
  }
  archive.WriteValues(uint32_t{70});
  archive.EndTag();
  archive.WriteValues(uint32_t{80});
  EXPECT_TRUE(archive.EndTag());
  // Both tags are closed by now. One EndTag too many makes the archive refuse further values, so
  // 90 never reaches the file, yet the stream below it can still commit.
  EXPECT_FALSE(archive.EndTag());
  EXPECT_FALSE(archive.WriteValues(uint32_t{90}));
  EXPECT_TRUE(stream->Commit());
  // Tag 8 holds only the value 70, 4 bytes. Tag 7 holds 8, 4, 70 and 80, which is 16 bytes.
  EXPECT_EQ(file.read(), littleEndian(4, {7, 16, 8, 4, 70, 80}));
}

TEST(Archive, StaysFailedAfterSkippingTooFar) {
  MemoryStream stream({1, 2, 3});
  Serialization::InputArchive archive(stream);
  uint8_t byte = 0;
  // Skips to the end at 3, steps back to 1 and reads the byte 2, which leaves the position at 2.
  // Another skip of 2 would pass the end, and after it even the one remaining byte is refused.
  EXPECT_TRUE(archive.SkipTag(3) && archive.PutBack(2) && archive.ReadValues(byte));
  EXPECT_FALSE(archive.SkipTag(2));
  EXPECT_FALSE(archive.ReadValues(byte));
  EXPECT_EQ(byte, 2);
}

// Starts a save in a process of its own, which then ends as a crash would: the draft stays. Answers the process.
pid_t abandonDraft(const std::wstring& path) {
  const pid_t writer = fork();
  if (writer == 0) {
    const auto stream = FileStream::Create(path);
    _exit(stream && stream->WriteValues(uint8_t{1}) ? 0 : 1);
  }
  int status = 0;
  // Waiting also reaps the child. Until then its number would still belong to a process, and the
  // writer would not count as gone.
  waitpid(writer, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return writer;
}

// A process that saves a file and does not finish until this goes.
class LiveWriter {
 public:
  // Returns only once the child has reported through the first pipe that its draft exists. The
  // child then blocks on the second pipe until the destructor closes it.
  explicit LiveWriter(const std::wstring& path) {
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    EXPECT_EQ(pipe(release_), 0);
    process = fork();
    if (process == 0) {
      // The child's read ends only when no write end is open, so it must give up its own copy or
      // it would wait for itself forever.
      close(release_[1]);
      const auto stream = FileStream::Create(path);
      char byte = stream ? 1 : 0;
      std::ignore = write(ready[1], &byte, 1);
      std::ignore = read(release_[0], &byte, 1);
      _exit(0);
    }
    char byte = 0;
    EXPECT_EQ(read(ready[0], &byte, 1), 1);
    EXPECT_EQ(byte, 1);
    close(ready[0]);
    close(ready[1]);
    close(release_[0]);
  }
  ~LiveWriter() {
    // Must come before waitpid: closing the pipe is what lets the child finish.
    close(release_[1]);
    waitpid(process, nullptr, 0);
  }

  pid_t process;

 private:
  int release_[2];
};

// The drafts in a folder that a process has made.
std::vector<fs::path> draftsBy(pid_t writer, const fs::path& folder) {
  std::vector<fs::path> drafts;
  // The closing hyphen keeps process 12 from matching the drafts of process 123.
  const std::string start = ".draft-" + std::to_string(writer) + "-";
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().native().starts_with(start)) drafts.push_back(entry.path());
  }
  return drafts;
}

TEST(FileStream, RemovesTheDraftsOfTheFileThatWritersWhoAreGoneLeft) {
  const ScratchFile file;
  const pid_t gone = abandonDraft(file.widePath), goneElsewhere = abandonDraft(file.widePath);
  const pid_t ofAnotherFile = abandonDraft(file.widePath + L".other");
  const LiveWriter live(file.widePath);
  const auto inThisProcess = FileStream::Create(file.widePath);
  // A writer on another machine keeps its draft locked, whatever the number of its process means here.
  const int lockedElsewhere = open(draftsBy(goneElsewhere, file.folder).at(0).c_str(), O_RDWR);
  // The zeros matter: they lock from the start to the end of the file, and an F_OFD_SETLK call
  // requires l_pid to be 0. Such a lock belongs to the open file and not to the process, so it
  // also holds against other descriptors of this process.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  ASSERT_EQ(fcntl(lockedElsewhere, F_OFD_SETLK, &lock), 0);
  // A live writer on a file system without locks.
  const std::string unlocked = ".draft-" + std::to_string(getpid()) + "-4000000000-" + file.path.filename().native();
  std::ofstream(file.folder / unlocked).put('x');

  EXPECT_TRUE(replace(file.widePath, 0x0504));
  EXPECT_EQ(file.read(), (Bytes{4, 5}));
  EXPECT_TRUE(draftsBy(gone, file.folder).empty());
  for (const pid_t writer : {goneElsewhere, ofAnotherFile, live.process}) {
    EXPECT_EQ(draftsBy(writer, file.folder).size(), 1) << writer;
  }
  // The draft of the open stream and the unlocked one. The draft that replace made has become the
  // file itself.
  EXPECT_EQ(draftsBy(getpid(), file.folder).size(), 2);
  close(lockedElsewhere);
}

// A draft's name has room for only so much of the file's.
TEST(FileStream, RemovesAbandonedDraftsOfFilesWithLongNames) {
  const ScratchFile file;
  const std::wstring folder = file.widePath.substr(0, file.widePath.rfind(L'/') + 1);
  // The second name is 85 characters of three bytes each in UTF-8, so shortening it by bytes can
  // end inside a character.
  for (const std::wstring& name : {std::wstring(255, L'a'), std::wstring(85, L'\u58A8')}) {  // 255 bytes each.
    abandonDraft(folder + name);
    EXPECT_TRUE(replace(folder + name, 1));
    EXPECT_EQ(file.filesInFolder(), 1);
    // Empties the folder again, so that the count of 1 holds for the next name too.
    fs::remove(file.folder / fs::path(std::u32string(name.begin(), name.end())));
  }
}

}  // namespace
}  // namespace test

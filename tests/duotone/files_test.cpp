#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <functional>

#include "tests/support/duotones.h"

namespace test {
namespace {

Bytes sampleInkSection(int ink) {
  const Bytes handles[] = {littleEndian(2, {0, 0, 255, 100}), littleEndian(2, {0, 0, 64, 50, 255, 100}),
                           littleEndian(2, {0, 1, 255, 99}), littleEndian(2, {0, 1, 255, 99})};
  return sampleColorBytes(ink) + littleEndian(1, {ink == 1 ? 3 : 2}) + handles[ink];
}

const Bytes kOlderFile = sampleOverprintBytes() + Bytes{3} + sampleInkSection(0) + sampleInkSection(1) +
                         sampleInkSection(2) + sampleInkSection(3);
const Bytes kFile =
    kOlderFile + sampleHandleBytes(0) + sampleHandleBytes(1) + sampleHandleBytes(2) + sampleHandleBytes(3);
const Bytes kInkFile = sampleInkSection(1) + sampleHandleBytes(1);

// Leaves room for so many bytes in each file while it lives.
class NearlyFullDisk {
 public:
  explicit NearlyFullDisk(rlim_t room) : handler_(std::signal(SIGXFSZ, SIG_IGN)) {
    getrlimit(RLIMIT_FSIZE, &limit_);
    const rlimit tight{room, limit_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &tight);
  }
  ~NearlyFullDisk() {
    setrlimit(RLIMIT_FSIZE, &limit_);
    std::signal(SIGXFSZ, handler_);
  }

 private:
  void (*handler_)(int);
  rlimit limit_;
};

Bytes contentsOf(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// Runs `work` in a process of its own as that user, and answers what it answered.
int asUser(uid_t user, const std::function<int()>& work) {
  const pid_t child = fork();
  if (child == 0) _exit(setgid(user) == 0 && setuid(user) == 0 ? work() : 99);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class DuotoneFile : public testing::Test {
 protected:
  int load(const Bytes& bytes) {
    file.write(bytes);
    return DUOLoadDuotoneFile(target.get(), file.widePath);
  }
  int loadInk(const Bytes& bytes) {
    file.write(bytes);
    return DUOLoadInkFile(target->ink, file.widePath);
  }

  const ScratchFile file;
  const DuotoneHandle sample = sampleDuotone(), target = newDuotone();
};

TEST_F(DuotoneFile, HasItsBytes) {
  EXPECT_EQ(DUOSaveDuotoneFile(sample.get(), file.widePath, kContext), 1);
  EXPECT_EQ(file.read(), kFile);
  EXPECT_EQ(DUOSaveInkFile(&sample->ink[1], file.widePath, kContext), 1);
  EXPECT_EQ(file.read(), kInkFile);
}

TEST_F(DuotoneFile, BringsAllButTheCurvesAndFlags) {
  setHandles(target->ink[0], Points(5));
  setHandles(target->ink[1], {{7, 0}, {8, 0}});  // No room between the ends.
  target->overprintsReady = sample->overprintsReady = sample->useOverprint = 0;
  for (LINEINFODUO& ink : sample->ink) std::ranges::copy(target->ink[0].curve, ink.curve);

  EXPECT_EQ(load(kFile), 1);
  EXPECT_EQ(describe(*target), describe(*sample));
  EXPECT_EQ(loadInk(kInkFile), 1);
  EXPECT_EQ(describe(target->ink[0]), describe(sample->ink[1]));
}

TEST_F(DuotoneFile, FromOlderWritersGivesThePercentages) {
  EXPECT_EQ(load(kOlderFile), 1);
  EXPECT_EQ(handlesOf(target->ink[3]), (Points{{0, 3}, {255, 252}}));
  EXPECT_EQ(loadInk(sampleInkSection(1) + Bytes(3)), 1);
  EXPECT_EQ(handlesOf(target->ink[0]), (Points{{0, 0}, {64, 128}, {255, 255}}));
}

// Such a count prints bare paper, but the file holds four inks all the same.
TEST_F(DuotoneFile, KeepsAnInkCountAboveFour) {
  for (const uint8_t inkCount : {5, 255}) {
    EXPECT_EQ(load(patched(kFile, 176, {inkCount})), 1);
    EXPECT_EQ(target->inkCount, inkCount);
    for (int ink = 0; ink < DUO_MAX_INKS; ++ink) EXPECT_EQ(handlesOf(target->ink[ink]), handlesOf(sample->ink[ink]));
  }
}

TEST_F(DuotoneFile, ThatIsBrokenChangesNothing) {
  const std::string before = describe(*target);
  EXPECT_EQ(DUOLoadDuotoneFile(target.get(), file.widePath), 0);
  for (size_t size = 0; size < kFile.size(); ++size) {
    if (size >= kOlderFile.size() && size < kOlderFile.size() + 4) continue;
    EXPECT_EQ(load(firstOf(kFile, size)), 0) << size;
  }
  EXPECT_EQ(load(patched(kFile, kOlderFile.size() - 9, {1})), 0);
  EXPECT_EQ(loadInk(patched(kInkFile, 12, {1})), 0);
  EXPECT_EQ(loadInk(firstOf(kInkFile, kInkFile.size() - 8)), 0);
  EXPECT_EQ(describe(*target), before);
}

TEST_F(DuotoneFile, ThatCannotBeWrittenLeavesThePreviousOne) {
  file.write(kInkFile);
  const auto saveWithRoomFor = [&](size_t bytes) {
    const NearlyFullDisk disk(bytes);
    return DUOSaveDuotoneFile(sample.get(), file.widePath, kContext);
  };
  for (const size_t room : {size_t{0}, size_t{200}, kFile.size() - 1}) EXPECT_EQ(saveWithRoomFor(room), 0) << room;
  EXPECT_EQ(file.read(), kInkFile);
  EXPECT_EQ(file.filesInFolder(), 1);
}

// A rename would leave the other name with the old bytes, so the file is written over.
TEST_F(DuotoneFile, ThatHasAnotherNameIsChangedUnderBoth) {
  file.write(kInkFile);
  const std::filesystem::path otherName = file.folder / "other";
  create_hard_link(file.path, otherName);
  {
    const NearlyFullDisk disk(kFile.size() - 1);
    EXPECT_EQ(DUOSaveDuotoneFile(sample.get(), file.widePath, kContext), 0);
  }
  EXPECT_EQ(contentsOf(otherName), kInkFile);
  EXPECT_EQ(DUOSaveDuotoneFile(sample.get(), file.widePath, kContext), 1);
  EXPECT_EQ(contentsOf(otherName), kFile);
  EXPECT_EQ(DUOSaveInkFile(&sample->ink[1], file.widePath, kContext), 1);
  EXPECT_EQ(contentsOf(otherName), kInkFile);
  EXPECT_EQ(file.read(), kInkFile);
  EXPECT_EQ(file.filesInFolder(), 2);
}

// A user may be allowed to change a file in a folder where no draft can be made beside it. The superuser may write
// any folder, so the save is then made as a user who may not.
TEST_F(DuotoneFile, IsSavedWhereTheFolderMayNotBeWritten) {
  using std::filesystem::perms;
  constexpr uid_t kNobody = 65534;
  const bool isSuperuser = geteuid() == 0;
  file.write(kInkFile);
  if (isSuperuser) {
    ASSERT_EQ(chown(file.path.c_str(), kNobody, kNobody), 0);
  }
  permissions(file.folder, isSuperuser ? perms(0755) : perms(0555));
  const auto save = [&] { return DUOSaveDuotoneFile(sample.get(), file.widePath, kContext); };
  const int saved = isSuperuser ? asUser(kNobody, save) : save();
  permissions(file.folder, perms(0700));

  EXPECT_EQ(saved, 1);
  EXPECT_EQ(file.read(), kFile);
  EXPECT_EQ(file.filesInFolder(), 1);
  struct stat status {};
  EXPECT_EQ(stat(file.path.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, isSuperuser ? kNobody : geteuid());
}

}  // namespace
}  // namespace test

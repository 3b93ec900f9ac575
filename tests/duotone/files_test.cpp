#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <utility>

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

// Where the two sections of each ink lie in `kFile`.
constexpr size_t kFirstInk = 177, kFirstExactSection = 265;
constexpr size_t kMiddleOfInk1 = kFirstInk + 21 + 13 + 4, kMiddleOfExactInk1 = kFirstExactSection + 8 + 4;
constexpr size_t kTailOfInk0 = kFirstInk + 13 + 4, kTailOfExactInk0 = kFirstExactSection + 4;

TEST_F(DuotoneFile, ThatNoWriterMakesChangesNothing) {
  const auto inBoth = [](const Bytes& bytes, size_t percent, size_t exact, const Bytes& patch) {
    return patched(patched(bytes, percent, patch), exact, patch);
  };
  const Bytes x0 = littleEndian(2, {0}), x255 = littleEndian(2, {255});
  const std::pair<const char*, Bytes> files[] = {
      {"a handle at the head's level", inBoth(kFile, kMiddleOfInk1, kMiddleOfExactInk1, x0)},
      {"a handle at the tail's level", inBoth(kFile, kMiddleOfInk1, kMiddleOfExactInk1, x255)},
      {"the tail at the head's level", inBoth(kFile, kTailOfInk0, kTailOfExactInk0, x0)},
      {"the tail past the last level", inBoth(kFile, kTailOfInk0, kTailOfExactInk0, littleEndian(2, {256}))},
      {"the head before the first level", inBoth(kFile, kFirstInk + 13, kFirstExactSection, littleEndian(2, {-1}))},
      {"an exact level that is not the one in percent", patched(kFile, kTailOfExactInk0, littleEndian(2, {254}))},
      {"an exact amount that is not the one in percent",
       patched(kFile, kMiddleOfExactInk1 + 2, littleEndian(2, {200}))},
      {"an older file's handle out of order", patched(kOlderFile, kMiddleOfInk1, x255)},
  };
  const std::string before = describe(*target);
  for (const auto& [what, bytes] : files) EXPECT_EQ(load(bytes), 0) << what;
  EXPECT_EQ(loadInk(inBoth(kInkFile, 13 + 4, 13 + 12 + 4, x0)), 0);
  EXPECT_EQ(describe(*target), before);
}

// Handles between the ends may share a level, and one with an amount outside 0..255 is only left out of the curve.
TEST_F(DuotoneFile, KeepsHandlesThatTheCurveLeavesOut) {
  const Points points{{0, 0}, {100, -1}, {100, 300}, {255, 255}};
  setHandles(sample->ink[2], points);
  ASSERT_EQ(DUOSaveDuotoneFile(sample.get(), file.widePath, kContext), 1);
  EXPECT_EQ(DUOLoadDuotoneFile(target.get(), file.widePath), 1);
  EXPECT_EQ(handlesOf(target->ink[2]), points);
}

// An ink of every level but 254, the handles between the ends moved up by `shift`, with amounts from `lowest` on.
void crowd(LINEINFODUO& ink, int shift, int lowest) {
  Points points;
  for (int i = 0; i < DUO_MAX_HANDLES; ++i) {
    const int x = i == 0 ? 0 : i == DUO_MAX_HANDLES - 1 ? 255 : i + shift;
    points.push_back({static_cast<int16_t>(x), static_cast<int16_t>(lowest + (7 * i) % 90)});
  }
  setHandles(ink, points);
}

// A save in place that is cut short leaves the start of the new file on the rest of the old one, or on zeros where
// the old one was shorter. The old and the new file have the same length and differ in every handle, amounts in
// percent included, so that no mixture of them is a file that a writer could make.
TEST_F(DuotoneFile, TornBySaveInPlaceChangesNothing) {
  constexpr size_t kSector = 512;  // The least that a disk writes at once.
  constexpr size_t kInkPart = 13 + 4 * DUO_MAX_HANDLES;
  // A duotone file and an ink file.
  const auto savedFiles = [&](int shift, int lowest) {
    const DuotoneHandle duotone = newDuotone();
    for (LINEINFODUO& ink : duotone->ink) crowd(ink, shift, lowest);
    EXPECT_EQ(DUOSaveDuotoneFile(duotone.get(), file.widePath, kContext), 1);
    const Bytes duotoneFile = file.read();
    EXPECT_EQ(DUOSaveInkFile(&duotone->ink[0], file.widePath, kContext), 1);
    return std::pair{duotoneFile, file.read()};
  };
  const std::string untouched = describe(*target);
  const auto tear = [&](const Bytes& before, const Bytes& after, size_t percentPart, auto load) {
    for (size_t cut = 0; cut < after.size(); ++cut) {
      if (cut >= percentPart && cut < percentPart + sizeof(HANDLEPOINT)) continue;  // A whole older file.
      const Bytes start = firstOf(after, cut), onZeros = start + Bytes(after.size() - cut);
      EXPECT_EQ(load(start), 0) << cut;
      if (onZeros != after) {
        EXPECT_EQ(load(onZeros), 0) << cut;
      }
      if (cut > 0 && cut % kSector == 0) {
        EXPECT_EQ(load(start + Bytes(before.begin() + cut, before.end())), 0) << cut;
      }
    }
  };

  const auto [oldFile, oldInkFile] = savedFiles(1, 150);
  const auto [newFile, newInkFile] = savedFiles(0, 3);
  ASSERT_EQ(newFile.size(), kFirstInk + DUO_MAX_INKS * (kInkPart + 4 * DUO_MAX_HANDLES));
  tear(oldFile, newFile, kFirstInk + DUO_MAX_INKS * kInkPart, [&](const Bytes& bytes) { return load(bytes); });
  tear(oldInkFile, newInkFile, kInkPart, [&](const Bytes& bytes) { return loadInk(bytes); });
  EXPECT_EQ(describe(*target), untouched);
}

}  // namespace
}  // namespace test

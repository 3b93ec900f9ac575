// A new file is written as a draft in the folder of the old one and then renamed over it, so that a full disk or a
// crash leaves either the old file or the new one, whole.
//
// A rename puts a new file in the old one's place, and that is not always the same as changing the old file: its
// other names (hard links) would keep the old bytes, and an owner that the draft cannot be given would be lost. Nor
// can a draft be made in a folder that the user may not write, although the file itself may be. In these cases the
// bytes are gathered in memory instead and written over the old file at the commit, after room has been made for
// them, so that a full disk still leaves the old file as it was; a crash during that write can leave it torn.
//
// A writer that is killed leaves its draft behind. A draft's name carries its writer's process number and the name of
// the file, and the writer keeps it locked, so that a later save of the same file can tell the drafts whose writers
// are gone and remove them. Either sign alone could mislead: a number may belong to a process in another container or
// on another machine that shares the folder, and not every file system keeps locks.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zebplatform/stream.h>
#include <zebplatform/support/guard.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

namespace zeb {
namespace {

using Path = std::filesystem::path;
using FileStatus = struct stat;

constexpr int kMaxLinks = 40;
constexpr mode_t kPermissionBits = 0777;
constexpr mode_t kNewFileMode = 0666;

// A code point that UTF-8 can carry: surrogates stand only for halves of another one, in UTF-16.
bool isScalarValue(wchar_t character) {
  const auto point = static_cast<char32_t>(character);
  return point <= 0x10FFFF && (point < 0xD800 || point > 0xDFFF);
}

// By way of UTF-32, whose conversion does not depend on the locale. Throws for text that is no path.
Path systemPath(std::wstring_view path) {
  if (path.empty() || path.find(L'\0') != path.npos || !std::ranges::all_of(path, isScalarValue)) {
    throw std::invalid_argument("not a path");
  }
  return std::filesystem::absolute(std::u32string(path.begin(), path.end()));
}

// Where the links lead, whether or not a file is there yet.
Path followLinks(Path path) {
  for (int i = 0; i < kMaxLinks && is_symlink(path); ++i) path = path.parent_path() / read_symlink(path);
  return path;
}

// A rename would replace a device or a write-protected file as readily as any other.
bool mayReplace(const Path& path, const FileStatus& status) {
  return S_ISREG(status.st_mode) && access(path.c_str(), W_OK) == 0;
}

constexpr std::string_view kDraftPrefix = ".draft-";

// As much of a file's name as a draft's name has room for, cut between characters.
std::string_view draftTag(std::string_view name) {
  constexpr size_t kRoom = NAME_MAX - kDraftPrefix.size() - 2 * (10 + 1);  // Two numbers of ten digits at most.
  if (name.size() <= kRoom) return name;
  size_t end = kRoom;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end);
}

std::string draftName(const Path& file) {
  static std::atomic<unsigned> serial;
  return std::string(kDraftPrefix) + std::to_string(getpid()) + "-" + std::to_string(serial++) + "-" +
         std::string(draftTag(file.filename().native()));
}

// The writer of a draft, from its name, if it is one of the file whose name gives `tag`.
std::optional<pid_t> writerOf(std::string_view draft, std::string_view tag) {
  if (!draft.starts_with(kDraftPrefix)) return std::nullopt;
  const char* const end = draft.data() + draft.size();
  pid_t writer = 0;
  unsigned serial = 0;
  auto [serialStart, pidError] = std::from_chars(draft.data() + kDraftPrefix.size(), end, writer);
  if (pidError != std::errc() || serialStart == end || *serialStart != '-') return std::nullopt;
  auto [tagStart, serialError] = std::from_chars(serialStart + 1, end, serial);
  if (serialError != std::errc() || tagStart == end || *tagStart != '-') return std::nullopt;
  if (std::string_view(tagStart + 1, end) != tag || writer <= 0) return std::nullopt;
  return writer;
}

// A lock on the whole file, held as long as the descriptor is open (or until undone), also against the same process.
bool lockWhole(int descriptor, short type = F_WRLCK) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  return fcntl(descriptor, F_OFD_SETLK, &lock) == 0;
}

bool processIsGone(pid_t process) { return kill(process, 0) != 0 && errno == ESRCH; }

// Removes the drafts of `file` whose writers are gone; any that cannot be told gone stay. Once the folder has been
// read, nothing is allocated, so nothing can be left behind when memory runs out.
void removeAbandonedDrafts(const Path& file) {
  const std::string tag(draftTag(file.filename().native()));
  const int folder = open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return;
  dirent** entries = nullptr;
  const int count = scandirat(folder, ".", &entries, nullptr, nullptr);
  const std::unique_ptr<dirent*, void (*)(void*)> list(entries, std::free);
  for (int i = 0; i < count; ++i) {
    const std::unique_ptr<dirent, void (*)(void*)> entry(entries[i], std::free);
    const std::optional<pid_t> writer = writerOf(entry->d_name, tag);
    if (!writer || !processIsGone(*writer)) continue;
    const int descriptor = openat(folder, entry->d_name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) continue;
    // A process of that number may have started since, and made a draft of that name.
    if (lockWhole(descriptor, F_RDLCK) && processIsGone(*writer)) std::ignore = unlinkat(folder, entry->d_name, 0);
    close(descriptor);
  }
  close(folder);
}

// Some file systems have neither owners nor permissions, and most users may not give files away. Answers whether the
// draft now has the previous file's owner.
bool tryToInherit(int descriptor, const FileStatus& previous) {
  const bool isOwned = fchown(descriptor, previous.st_uid, previous.st_gid) == 0;
  std::ignore = fchmod(descriptor, previous.st_mode & kPermissionBits);
  FileStatus draft;
  return isOwned || (fstat(descriptor, &draft) == 0 && draft.st_uid == previous.st_uid);
}

// Whether a draft can stand in for the file; a missing folder or a full disk fails the same in place.
bool needsWritingInPlace(int error) { return error == EACCES || error == EPERM; }

// Repeats `pread` or `pwrite` until all the bytes have been moved.
template <class Byte>
bool moveAll(auto move, int descriptor, uint64_t position, Byte* data, size_t size) {
  for (size_t done = 0; done < size;) {
    const ssize_t moved = move(descriptor, data + done, size - done, static_cast<off_t>(position + done));
    if (moved < 0 && errno == EINTR) continue;
    if (moved <= 0) return false;
    done += moved;
  }
  return true;
}

// Replaces the contents of a regular file, keeping its name, links, owner and permissions.
bool writeInPlace(const std::string& path, const std::vector<uint8_t>& bytes) {
  const int descriptor = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return false;
  FileStatus status;
  const auto size = static_cast<off_t>(bytes.size());
  const bool done = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
                    (size == 0 || posix_fallocate(descriptor, 0, size) == 0) &&
                    moveAll(pwrite, descriptor, 0, bytes.data(), bytes.size()) && ftruncate(descriptor, size) == 0 &&
                    fsync(descriptor) == 0;
  return close(descriptor) == 0 && done;
}

}  // namespace
}  // namespace zeb

using namespace zeb;

namespace KvoUtils {

std::unique_ptr<FileStream> FileStream::OpenForRead(std::wstring_view path) {
  return guard<std::unique_ptr<FileStream>>(nullptr, [&]() -> std::unique_ptr<FileStream> {
    // Without O_NONBLOCK, opening a pipe would wait for a writer.
    const int descriptor = open(systemPath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return nullptr;
    FileStatus status;
    const bool isRegular = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
    std::unique_ptr<FileStream> stream(isRegular ? new (std::nothrow) FileStream(descriptor, status.st_size) : nullptr);
    if (!stream) close(descriptor);
    return stream;
  });
}

std::unique_ptr<FileStream> FileStream::Create(std::wstring_view path) {
  return guard<std::unique_ptr<FileStream>>(nullptr, [&]() -> std::unique_ptr<FileStream> {
    const Path file = followLinks(systemPath(path));
    FileStatus previous;
    const bool replaces = lstat(file.c_str(), &previous) == 0;
    if (replaces && !mayReplace(file, previous)) return nullptr;

    std::unique_ptr<FileStream> stream(new FileStream(-1, 0));
    stream->finalPath_ = file;
    const auto inPlace = [&] {
      stream.reset(new FileStream(-1, 0));
      stream->finalPath_ = file;
      stream->inPlace_ = true;
      return std::move(stream);
    };
    if (replaces && previous.st_nlink > 1) return inPlace();
    while (stream->descriptor_ < 0) {
      std::string draft = file.parent_path() / draftName(file);
      stream->descriptor_ = open(draft.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
      if (stream->descriptor_ >= 0) {
        // Where there are no locks, the process number alone keeps the draft.
        std::ignore = lockWhole(stream->descriptor_);
        stream->draftPath_ = std::move(draft);
      } else if (replaces && needsWritingInPlace(errno)) {
        return inPlace();
      } else if (errno != EEXIST) {
        return nullptr;
      }
    }
    if (replaces && !tryToInherit(stream->descriptor_, previous)) return inPlace();
    return stream;
  });
}

FileStream::~FileStream() {
  if (descriptor_ >= 0) close(descriptor_);
  if (!draftPath_.empty()) unlink(draftPath_.c_str());
}

bool FileStream::Commit() {
  if (!Replace()) return false;
  // The file is in place whatever happens to them; drafts that cannot be seen to now are left to a later save.
  std::ignore = guard(false, [&] {
    removeAbandonedDrafts(finalPath_);
    return true;
  });
  return true;
}

bool FileStream::Replace() {
  if (!IsValid()) return false;
  if (inPlace_) {
    inPlace_ = false;
    return writeInPlace(finalPath_, bytes_);
  }
  if (draftPath_.empty() || fsync(descriptor_) != 0) return false;
  if (std::rename(draftPath_.c_str(), finalPath_.c_str()) != 0) {
    // As in a folder where others may write only their own files.
    if (!needsWritingInPlace(errno)) return false;
    bytes_.resize(GetSize());
    return ReadAt(0, bytes_.data(), bytes_.size()) && writeInPlace(finalPath_, bytes_);
  }
  draftPath_.clear();
  std::ignore = lockWhole(descriptor_, F_UNLCK);
  return true;
}

bool FileStream::ReadAt(uint64_t position, uint8_t* data, size_t size) {
  if (inPlace_) {
    if (position > bytes_.size() || size > bytes_.size() - position) return false;
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(position), size, data);
    return true;
  }
  return moveAll(pread, descriptor_, position, data, size);
}

bool FileStream::WriteAt(uint64_t position, const uint8_t* data, size_t size) {
  if (inPlace_) {
    if (position + size > bytes_.size()) bytes_.resize(position + size);
    std::copy_n(data, size, bytes_.begin() + static_cast<std::ptrdiff_t>(position));
    return true;
  }
  return !draftPath_.empty() && moveAll(pwrite, descriptor_, position, data, size);
}

}  // namespace KvoUtils

// A new file is written as a draft in the folder of the old one and then renamed over it, so that a full disk or a
// crash leaves either the old file or the new one, whole.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zebplatform/stream.h>
#include <zebplatform/support/guard.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <tuple>

namespace zeb {
namespace {

using Path = std::filesystem::path;
using FileStatus = struct stat;

constexpr int kMaxLinks = 40;
constexpr mode_t kPermissionBits = 0777;
constexpr mode_t kNewFileMode = 0666;

// By way of UTF-32, whose conversion does not depend on the locale. Throws for text that is no path.
Path systemPath(std::wstring_view path) {
  if (path.empty() || path.find(L'\0') != path.npos) throw std::invalid_argument("not a path");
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

std::string draftName() {
  static std::atomic<unsigned> serial;
  return ".draft-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
}

// Some file systems have neither owners nor permissions, and most users may not give files away.
void tryToInherit(int descriptor, const FileStatus& previous) {
  std::ignore = fchown(descriptor, previous.st_uid, previous.st_gid);
  std::ignore = fchmod(descriptor, previous.st_mode & kPermissionBits);
}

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
    while (stream->descriptor_ < 0) {
      std::string draft = file.parent_path() / draftName();
      stream->descriptor_ = open(draft.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
      if (stream->descriptor_ >= 0) {
        stream->draftPath_ = std::move(draft);
      } else if (errno != EEXIST) {
        return nullptr;
      }
    }
    if (replaces) tryToInherit(stream->descriptor_, previous);
    return stream;
  });
}

FileStream::~FileStream() {
  if (descriptor_ >= 0) close(descriptor_);
  if (!draftPath_.empty()) unlink(draftPath_.c_str());
}

bool FileStream::Commit() {
  if (draftPath_.empty() || !IsValid() || fsync(descriptor_) != 0) return false;
  if (std::rename(draftPath_.c_str(), finalPath_.c_str()) != 0) return false;
  draftPath_.clear();
  return true;
}

bool FileStream::ReadAt(uint64_t position, uint8_t* data, size_t size) {
  return moveAll(pread, descriptor_, position, data, size);
}

bool FileStream::WriteAt(uint64_t position, const uint8_t* data, size_t size) {
  return !draftPath_.empty() && moveAll(pwrite, descriptor_, position, data, size);
}

}  // namespace KvoUtils

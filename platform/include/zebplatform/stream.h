// Streams of bytes in memory and in files.
#pragma once

#include <zebplatform/export.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

static_assert(std::endian::native == std::endian::little, "Stored values are little-endian, and moved as they lie");

namespace KvoUtils {

/// A value that can be stored as the bytes it is made of: plain data without padding.
template <class T>
concept Storable = std::has_unique_object_representations_v<T> && !std::is_pointer_v<T>;

/// Bytes with a current position. One thread uses a stream at a time.
class ZEB_API Stream {
 public:
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
  virtual ~Stream();

  /// False once the medium has failed; nothing more is read or written then. Meeting the end is no such failure.
  bool IsValid() const { return valid_; }
  uint64_t GetSize() const { return size_; }
  uint64_t GetPosition() const { return position_; }
  /// Fails for a position past the end.
  bool Seek(uint64_t position);

  /// Succeeds, and moves on, only if all the bytes are there.
  bool Read(void* data, size_t size);
  /// Writes over what is there, and grows the stream at its end.
  bool Write(const void* data, size_t size);

  bool ReadValues(Storable auto&... values) { return (Read(&values, sizeof values) && ...); }
  bool WriteValues(const Storable auto&... values) { return (Write(&values, sizeof values) && ...); }

 protected:
  explicit Stream(uint64_t size) : size_(size) {}

 private:
  virtual bool ReadAt(uint64_t position, uint8_t* data, size_t size) = 0;
  virtual bool WriteAt(uint64_t position, const uint8_t* data, size_t size) = 0;

  uint64_t size_;
  uint64_t position_ = 0;
  bool valid_ = true;
};

class ZEB_API MemoryStream : public Stream {
 public:
  explicit MemoryStream(std::vector<uint8_t> bytes = {}) : Stream(bytes.size()), bytes_(std::move(bytes)) {}

  const std::vector<uint8_t>& GetBytes() const { return bytes_; }

 private:
  bool ReadAt(uint64_t position, uint8_t* data, size_t size) override;
  bool WriteAt(uint64_t position, const uint8_t* data, size_t size) override;

  std::vector<uint8_t> bytes_;
};

/// A regular file. Paths reach the system as UTF-8, whatever the locale; one that UTF-8 cannot carry, such as one with
/// half of a UTF-16 pair, fails.
class ZEB_API FileStream : public Stream {
 public:
  /// Null on failure.
  static std::unique_ptr<FileStream> OpenForRead(std::wstring_view path);
  /// Starts a draft beside `path`; the file there stays as it is until `Commit`, and a draft that is not committed is
  /// removed. Symbolic links are followed. Null on failure, as when the file there may not be written. Where a draft
  /// could not take the file's place as the same file (one with other names, one whose owner the draft cannot have,
  /// one in a folder that may not be written), the bytes are kept in memory and written over the file at `Commit`.
  static std::unique_ptr<FileStream> Create(std::wstring_view path);
  ~FileStream() override;

  /// Puts the draft on the disk and, in one step, in the place of the previous file, whose permissions it has; or
  /// writes the bytes over the file, after making room for them, which a crash can leave half done. Fails if any
  /// write did. Then removes the drafts of the same file that writers which are gone had left.
  [[nodiscard]] bool Commit();

 private:
  FileStream(int descriptor, uint64_t size) : Stream(size), descriptor_(descriptor) {}

  bool Replace();

  bool ReadAt(uint64_t position, uint8_t* data, size_t size) override;
  bool WriteAt(uint64_t position, const uint8_t* data, size_t size) override;

  int descriptor_;
  std::string draftPath_;  ///< Empty unless there is a draft.
  std::string finalPath_;
  bool inPlace_ = false;  ///< The bytes are kept in memory and written over the file.
  std::vector<uint8_t> bytes_;
};

}  // namespace KvoUtils

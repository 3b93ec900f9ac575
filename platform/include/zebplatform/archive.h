// Tagged archives over a stream. A tag is a 32-bit id, a 32-bit length and that many bytes of content.
//
// An archive has a status. Each step is skipped while that is false, turns it false by failing, and answers it; so a
// record is read or written straight through, and the status looked at once. The stream must outlive the archive.
#pragma once

#include <zebplatform/export.h>
#include <zebplatform/stream.h>

#include <cstdint>
#include <vector>

namespace KvoUtils::Serialization {

class ZEB_API Archive {
 public:
  explicit Archive(Stream& stream) : stream_(stream), status_(stream.IsValid()) {}

  bool GetStatus() const { return status_; }
  /// Turns the status false unless `condition` holds.
  bool Require(bool condition) { return status_ = status_ && condition; }

 protected:
  Stream& stream_;

 private:
  bool status_;
};

class ZEB_API OutputArchive : public Archive {
 public:
  using Archive::Archive;

  bool WriteBytes(const void* data, size_t size);
  bool WriteValues(const Storable auto&... values) { return (WriteBytes(&values, sizeof values) && ...); }

  /// Says that a tag's content starts here, just after its length field. Tags nest.
  bool PushTag();
  /// Closes the innermost open tag by filling in its length.
  bool EndTag();

 private:
  std::vector<uint64_t> openTags_;
};

class ZEB_API InputArchive : public Archive {
 public:
  using Archive::Archive;

  uint64_t GetRemaining() const { return stream_.GetSize() - stream_.GetPosition(); }

  bool ReadBytes(void* data, size_t size);
  bool ReadValues(Storable auto&... values) { return (ReadBytes(&values, sizeof values) && ...); }

  /// Has the last `size` bytes read again.
  bool PutBack(size_t size);
  /// Passes over a tag's content; fails if there is less.
  bool SkipTag(uint32_t length);
};

}  // namespace KvoUtils::Serialization

// Stored forms written out by hand, and files to hold them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace test {

using Bytes = std::vector<uint8_t>;

Bytes operator+(Bytes first, const Bytes& second);
/// Values of `width` bytes each, the lowest byte first.
Bytes littleEndian(int width, std::initializer_list<int64_t> values);
/// `bytes` with a stretch replaced.
Bytes patched(Bytes bytes, size_t offset, const Bytes& patch);
Bytes firstOf(const Bytes& bytes, size_t count);
Bytes bytesAt(const void* data, size_t size);

/// A file, not yet there, in a folder of its own that goes with this object. Its name is not ASCII.
class ScratchFile {
 public:
  ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ~ScratchFile();

  Bytes read() const;
  void write(const Bytes& bytes) const;
  int filesInFolder() const;

  const std::filesystem::path folder;
  const std::filesystem::path path;
  const std::wstring widePath;
};

}  // namespace test

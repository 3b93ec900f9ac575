/*
 * Composes expected byte sequences by hand, and gives a test a temporary folder with one file to
 * write, read back and pass on by narrow or wide path.
 */
#include "tests/support/stored.h"

#include <zebplatform/support/guard.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace test {
namespace {

std::filesystem::path makeFolder() {
  // `mkdtemp` replaces the X's in place, so it needs a writable string of our own; `require`
  // checks the pointer it returns.
  std::string pattern = std::filesystem::temp_directory_path() / "zebimg-XXXXXX";
  return zeb::require(mkdtemp(pattern.data()));
}

// Copies one code point to one wide character, which needs a `wchar_t` of 32 bits.
std::wstring widened(const std::u32string& text) { return {text.begin(), text.end()}; }

}  // namespace

Bytes operator+(Bytes first, const Bytes& second) {
  std::ranges::copy(second, std::back_inserter(first));
  return first;
}

Bytes littleEndian(int width, std::initializer_list<int64_t> values) {
  Bytes bytes;
  for (const int64_t value : values) {
    // 300 in two bytes becomes 44, 1.
    for (int i = 0; i < width; ++i) bytes.push_back(static_cast<uint8_t>(value >> 8 * i));
  }
  return bytes;
}

Bytes patched(Bytes bytes, size_t offset, const Bytes& patch) {
  // `at` throws if the patch runs past the end, so the length never changes.
  for (const uint8_t byte : patch) bytes.at(offset++) = byte;
  return bytes;
}

Bytes firstOf(const Bytes& bytes, size_t count) { return bytesAt(bytes.data(), std::min(count, bytes.size())); }

Bytes bytesAt(const void* data, size_t size) {
  const auto* first = static_cast<const uint8_t*>(data);
  return {first, first + size};
}

ScratchFile::ScratchFile()
    : folder(makeFolder()),
      path(folder / "s\xC3\xA9pia \xE5\xA2\xA8 \xF0\x9F\x8E\xA8"),
      widePath(widened(folder.u32string()) + L"/s\u00E9pia \u58A8 \U0001F3A8") {}

ScratchFile::~ScratchFile() { remove_all(folder); }

Bytes ScratchFile::read() const {
  // A file that is missing reads as empty.
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

void ScratchFile::write(const Bytes& bytes) const {
  // The temporary stream closes at the end of the statement, so the bytes can be read back
  // straight away.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::ssize(bytes));
}

int ScratchFile::filesInFolder() const {
  return static_cast<int>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

}  // namespace test

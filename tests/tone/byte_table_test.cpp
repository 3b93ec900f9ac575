// Both forms of passing bytes through a table, held to one look-up a byte.

#include "tone/byte_table.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

using Form = void (*)(std::span<uint8_t>, std::span<const uint8_t>, const uint8_t*);

std::vector<std::pair<const char*, Form>> forms() {
  std::vector<std::pair<const char*, Form>> all{{"plain", zeb::translateBytesPlainly}};
#ifdef ZEB_AVX2_ROUTINES
  if (zeb::usesAvx2Routines()) all.emplace_back("AVX2", zeb::translateBytesInAvx2);
#endif
  return all;
}

// Every byte value meets every row of the table in a vector, and rows of every length up to a few vectors show the
// tail; the bytes after a row stay as they were.
TEST(ByteTable, BothFormsLookUpEveryByteOfRowsOfEveryLength) {
  std::array<uint8_t, 256> table;
  for (int v = 0; v < 256; ++v) table[v] = static_cast<uint8_t>(v * 167 + 13);
  std::vector<uint8_t> in(256 + 100);
  std::iota(in.begin(), in.begin() + 256, 0);
  for (size_t i = 256; i < in.size(); ++i) in[i] = static_cast<uint8_t>(i * 73 + 5);

  for (const auto& [name, form] : forms()) {
    SCOPED_TRACE(name);
    for (size_t count = 0; count <= in.size(); ++count) {
      const size_t start = in.size() - count;
      std::vector<uint8_t> out(count + 40, 0xEE);
      form(out, std::span(in).subspan(start), table.data());
      for (size_t i = 0; i < out.size(); ++i) {
        ASSERT_EQ(out[i], i < count ? table[in[start + i]] : 0xEE) << "sample " << i << " of " << count;
      }
    }
    std::vector<uint8_t> inPlace = in;
    form(inPlace, inPlace, table.data());
    for (size_t i = 0; i < in.size(); ++i) ASSERT_EQ(inPlace[i], table[in[i]]) << "in place, sample " << i;
  }
}

}  // namespace

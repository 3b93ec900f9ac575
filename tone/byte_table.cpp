// Passing bytes through a table of 256: one look-up a byte. Processors with AVX2 take thirty-two at a time instead,
// in byte_table_avx2.cpp.

#include "tone/byte_table.h"

namespace zeb {

void translateBytesPlainly(std::span<uint8_t> out, std::span<const uint8_t> in, const uint8_t* table) {
  for (size_t i = 0; i < in.size(); ++i) out[i] = table[in[i]];
}

void translateBytes(std::span<uint8_t> out, std::span<const uint8_t> in, const uint8_t* table) {
#ifdef ZEB_AVX2_ROUTINES
  if (usesAvx2Routines()) return translateBytesInAvx2(out, in, table);
#endif
  translateBytesPlainly(out, in, table);
}

}  // namespace zeb

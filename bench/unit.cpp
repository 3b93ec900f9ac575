/*
 * Maps each byte through `table`, which must cover every value that occurs.
 */
#include "bench/unit.h"

void lookUpBytes(uint8_t* out, const uint8_t* in, size_t count, const uint8_t* table) {
  for (size_t i = 0; i < count; ++i) out[i] = table[in[i]];
}

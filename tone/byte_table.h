// Passing bytes through a table of 256.
#pragma once

#include <zebplatform/support/vector_paths.h>

#include <cstdint>
#include <span>

namespace zeb {

/// Sets each byte of `out` to `table[in[i]]`; `out` may be `in`, and is no shorter. The bytes are the same on every
/// processor, whichever way they are found.
void translateBytes(std::span<uint8_t> out, std::span<const uint8_t> in, const uint8_t* table);

/// The two forms that `translateBytes` chooses between, the same contract and the same bytes.
void translateBytesPlainly(std::span<uint8_t> out, std::span<const uint8_t> in, const uint8_t* table);
#ifdef ZEB_AVX2_ROUTINES
void translateBytesInAvx2(std::span<uint8_t> out, std::span<const uint8_t> in, const uint8_t* table);
#endif

}  // namespace zeb

// Passing bytes through a table of 256.
#pragma once

#include <cstdint>
#include <span>

namespace zeb {

/// Sets each byte of `out` to `table[in[i]]`; `out` may be `in`, and is no shorter. The bytes are the same on every
/// processor, whichever way they are found.
void translateBytes(std::span<uint8_t> out, std::span<const uint8_t> in, const uint8_t* table);

}  // namespace zeb

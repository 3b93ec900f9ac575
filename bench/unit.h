#pragma once

#include <cstddef>
#include <cstdint>

/// The yardstick: one plain table look-up for each byte, built without vectorisation.
void lookUpBytes(uint8_t* out, const uint8_t* in, size_t count, const uint8_t* table);

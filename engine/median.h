#pragma once

#include <cstdint>
#include <span>

namespace zeb {

/// The 3 x 3 medians of a row of byte samples. The three source rows start under `out`, do not overlap it, and can be
/// read for one pixel (`planes` samples) beyond both ends, as `PaddedRows` with a margin of 1 can.
void medianOfNine(std::span<uint8_t> out, const uint8_t* below, const uint8_t* middle, const uint8_t* above,
                  int planes);

}  // namespace zeb

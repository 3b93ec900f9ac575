// Medians of large square windows, at a cost that hardly grows with their size.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/padded_rows.h"

namespace zeb {

/// A cumulative histogram of hexadecimal digits: lane d counts those that are less than d. It is one vector register.
struct alignas(32) DigitCounts {
  using Lanes = uint16_t __attribute__((vector_size(32)));

  Lanes lanes;
};

class SlidingMedian {
 public:
  /// `rows` has a margin of `radius` around `area`, and a window holds fewer than 32768 samples. `memory` is
  /// overwritten; it and `rows` outlive this.
  SlidingMedian(const PaddedRows& rows, const tagRECT& area, int planes, int radius, std::vector<DigitCounts>& memory);

  /// Writes the medians of the area's next row, starting with the bottom one.
  void nextRow(std::span<uint8_t> out);

 private:
  const uint8_t* samples(int y, int plane) const { return rows_[y] - radius_ * planes_ + plane; }

  const PaddedRows& rows_;
  int planes_;
  int radius_;
  int columns_;  ///< With the margins.
  int y_;
  std::vector<DigitCounts>& counts_;
};

}  // namespace zeb

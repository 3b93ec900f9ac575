#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/padded_rows.h"

namespace zeb {

/// The samples of one plane around a sample, up to `Radius` pixels away.
template <int Radius>
class Window {
 public:
  /// The window of the first sample of row y.
  Window(const PaddedRows& rows, int y, int planes) : planes_(planes) {
    for (int dy = -Radius; dy <= Radius; ++dy) rows_[Radius + dy] = rows[y + dy];
  }

  void moveTo(std::ptrdiff_t sample) { sample_ = sample; }

  /// The samples of row `dy`, from the centre's column on.
  const uint8_t* row(int dy) const { return rows_[Radius + dy] + sample_; }
  uint8_t at(int dx, int dy) const { return row(dy)[dx * planes_]; }
  uint8_t centre() const { return at(0, 0); }
  /// The sum of the sample at (dx, dy) and the three that quarter turns about the centre bring there.
  uint16_t four(int dx, int dy) const { return at(dx, dy) + at(-dy, dx) + at(-dx, -dy) + at(dy, -dx); }
  uint16_t sumOfNine() const { return centre() + four(1, 0) + four(1, 1); }
  /// By how much the nine samples together exceed nine of the centre.
  int16_t excessOfNine() const { return static_cast<int16_t>(sumOfNine() - 9 * centre()); }

 private:
  std::array<const uint8_t*, 2 * Radius + 1> rows_;
  std::ptrdiff_t planes_;
  std::ptrdiff_t sample_ = 0;
};

}  // namespace zeb

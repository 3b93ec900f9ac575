// Finding a palette's nearest entry: the first at the least squared distance.
#pragma once

#include <zebplatform/palette.h>

#include <algorithm>
#include <array>
#include <climits>
#include <vector>

namespace zeb {

/// Blue, green and red, each 0..255.
using Bgr = std::array<int, 3>;

inline Bgr bgrAt(const uint8_t* pixel) { return {pixel[0], pixel[1], pixel[2]}; }

inline int squaredDistance(const Bgr& a, const Bgr& b) {
  return (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]);
}

/// An entry's distance above its index, so that one minimum finds both. The index is its low byte.
inline int rankOf(int squaredDistance, int index) { return squaredDistance * 256 + index; }

/// The count is a public field, so it is not taken on trust.
inline int entryCount(const __RPALETTE& palette) { return std::clamp<int>(palette.count, 0, RIP_MAX_PALETTE_ENTRIES); }

inline Bgr entryOf(const __RPALETTE& palette, int index) { return bgrAt(palette.entries + 3 * index); }

/// The palette has room for it.
inline void appendEntry(__RPALETTE& palette, const Bgr& color) {
  std::ranges::copy(color, palette.entries + 3 * palette.count++);
}

/// Looks at every entry. 0 for an empty palette.
uint8_t nearestEntry(const __RPALETTE& palette, const Bgr& color);

/// The same answers for many colours. The colour cube is cut into cells, and the first colour to fall into a cell lists
/// the few entries that can be nearest anywhere in it. An object serves one thread, and has its own copy of the
/// palette.
class PaletteSearch {
 public:
  explicit PaletteSearch(const __RPALETTE& palette);

  Bgr entry(int index) const { return entryOf(palette_, index); }

  uint8_t nearest(const Bgr& color) {
    Cell& cell =
        cells_[(color[0] / kCellSide * kCellsPerSide + color[1] / kCellSide) * kCellsPerSide + color[2] / kCellSide];
    if (cell.count == 0) cell = listCandidates(color);
    int best = INT_MAX;
    for (uint32_t i = 0; i < cell.count; ++i) {
      const Candidate& candidate = candidates_[cell.first + i];
      best = std::min(best, rankOf(squaredDistance(color, bgrAt(candidate.color)), candidate.index));
    }
    return static_cast<uint8_t>(best);
  }

 private:
  static constexpr int kCellSide = 8;
  static constexpr int kCellsPerSide = 256 / kCellSide;

  struct Cell {
    uint32_t first : 23;
    uint32_t count : 9;
  };

  struct Candidate {
    uint8_t color[3];
    uint8_t index;
  };

  Cell listCandidates(Bgr color);

  __RPALETTE palette_;
  std::vector<Cell> cells_;
  std::vector<Candidate> candidates_;
};

}  // namespace zeb

#include "platform/raster/palette_search.h"

#include <zebplatform/support/vector_paths.h>

namespace zeb {
namespace {

ZEB_HOT_LOOP int leastRank(const __RPALETTE& palette, const Bgr color) {
  const int count = entryCount(palette);
  int best = count > 0 ? INT_MAX : 0;
  for (int i = 0; i < count; ++i) best = std::min(best, rankOf(squaredDistance(color, entryOf(palette, i)), i));
  return best;
}

// The corner of the cube from `low` that favours `rival` most over `holder`.
Bgr cornerFavoring(const Bgr& rival, const Bgr& holder, const Bgr& low, int side) {
  Bgr corner;
  for (int i = 0; i < 3; ++i) corner[i] = rival[i] > holder[i] ? low[i] + side - 1 : low[i];
  return corner;
}

}  // namespace

uint8_t nearestEntry(const __RPALETTE& palette, const Bgr& color) {
  return static_cast<uint8_t>(leastRank(palette, color));
}

PaletteSearch::PaletteSearch(const __RPALETTE& palette)
    : palette_(palette), cells_(kCellsPerSide * kCellsPerSide * kCellsPerSide) {
  palette_.count = static_cast<int16_t>(std::max(entryCount(palette), 1));
}

// The difference of two squared distances is linear in the colour. So an entry that beats the one nearest to the cell's
// centre anywhere in the cell beats it in a corner.
PaletteSearch::Cell PaletteSearch::listCandidates(Bgr color) {
  for (int& component : color) component -= component % kCellSide;
  const int holder =
      nearestEntry(palette_, {color[0] + kCellSide / 2, color[1] + kCellSide / 2, color[2] + kCellSide / 2});

  const auto first = static_cast<uint32_t>(candidates_.size());
  for (int rival = 0; rival < palette_.count; ++rival) {
    const Bgr corner = cornerFavoring(entry(rival), entry(holder), color, kCellSide);
    const auto rank = [&](int index) { return rankOf(squaredDistance(corner, entry(index)), index); };
    if (rank(rival) > rank(holder)) continue;
    const uint8_t* bytes = palette_.entries + 3 * rival;
    candidates_.push_back({{bytes[0], bytes[1], bytes[2]}, static_cast<uint8_t>(rival)});
  }
  return {first, static_cast<uint32_t>(candidates_.size()) - first};
}

}  // namespace zeb

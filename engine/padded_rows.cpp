#include "engine/padded_rows.h"

#include <cstring>

namespace zeb {

PaddedRows::PaddedRows(const ConstBlock& source, const tagRECT& area, int margin) : rows_(source), left_(area.left) {
  const tagRECT& have = source.rect;
  const tagRECT need{area.left - margin, have.top, area.right + margin, have.bottom};
  if (have.contains(need)) return;

  rows_ = copy_ = OwnedBlock(need, source.pixelBytes);
  const size_t bytes = source.pixelBytes;
  const int before = std::clamp(have.left - need.left, 0, need.width());
  const int after = std::clamp(need.right - have.right, 0, need.width());
  const int shared = need.width() - before - after;
  for (int y = have.bottom; y <= have.top; ++y) {
    uint8_t* out = copy_.row(y).data();
    fillPixels(out, before, source.at(have.left, y), bytes);
    if (shared > 0) std::memcpy(out + before * bytes, source.at(need.left + before, y), shared * bytes);
    fillPixels(out + (before + shared) * bytes, after, source.at(have.right, y), bytes);
  }
}

}  // namespace zeb

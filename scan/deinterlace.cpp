// Rebuilds one field of an interlaced picture from the lines of the other.

#include <zebimg/effects/scan.h>
#include <zebplatform/support/vector_paths.h>

#include "engine/prepared.h"
#include "engine/tile_group.h"

namespace zeb {
namespace {

enum Word { kField = 1, kMethod = 2 };

ZEB_HOT_LOOP void mean(std::span<uint8_t> out, const uint8_t* first, const uint8_t* second) {
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint8_t>((first[i] + second[i]) / 2);
}

// The lines below and above line y. Where the block has only one of them it is both, and where it has none, y is.
std::pair<int, int> neighbourLines(const tagRECT& block, int y) {
  const int first = y > block.bottom ? y - 1 : std::min(y + 1, block.top);
  return {first, y < block.top ? y + 1 : first};
}

int deinterlace(const TileGroup& group, const EFFECT_DATA&, IMGPROGRESS* progress, IMGMAPPARAMS& effect) {
  const int field = effect.effectWords[kField] & 1;
  const bool average = effect.effectWords[kMethod] == IMG_DEINTERLACE_AVERAGE;

  return forEachRow(group, progress, [&](int y, std::span<uint8_t> out) {
    if ((y & 1) != field) return copy(out, group.sourceRow(y));
    const auto [first, second] = neighbourLines(group.src.rect, y);
    if (!average) return copy(out, group.sourceRow(first));
    mean(out, group.sourceRow(first).data(), group.sourceRow(second).data());
  });
}

constexpr IMGROWPROC IMGDeinterlaceRows = rowWorker<deinterlace>;

void IMGDeinterlaceSourceRect(const tagRECT* wanted, const tagRECT* bounds, tagRECT* block, IMGMAPPARAMS*) {
  *block = grownWithin(*wanted, 0, 1, {wanted->left, bounds->top, wanted->right, bounds->bottom});
}

}  // namespace
}  // namespace zeb

using namespace zeb;

IMGMAPPARAMS* IMGDeinterlacePrep(unsigned imageType, int field, int interpolation) {
  return prepare(IMG_EFFECT_DEINTERLACE, imageType, [&](PreparedEffect& effect) {
    effect.refuseUnless(hasByteSamples(imageType));
    effect.effectWords[kField] = field;
    effect.effectWords[kMethod] = interpolation;
    effect.rowProc = IMGDeinterlaceRows;
    effect.srcRectProc = IMGDeinterlaceSourceRect;
  });
}

#include "filters/three_by_three.h"

#include <vector>

#include "engine/padded_rows.h"
#include "engine/tile_group.h"

namespace zeb {
namespace {

constexpr int kMargin = 1;

void IMGCnvSourceRect(const tagRECT* wanted, const tagRECT* bounds, tagRECT* block, IMGMAPPARAMS*) {
  *block = grownWithin(*wanted, kMargin, kMargin, *bounds);
}

int filterLines(const TileGroup& group, const EFFECT_DATA&, IMGPROGRESS* progress, IMGMAPPARAMS& effect) {
  const auto& params = paramsOf<CNVPARAMS>(effect);
  const PaddedRows rows(group.src, group.dst.rect, kMargin);
  std::vector<uint8_t> planeValues(group.dst.rowBytes());
  fillPixels(planeValues.data(), group.dst.rect.width(), params.planeValue.data(), effect.planes);

  return forEachRow(group, progress, [&](int y, std::span<uint8_t> out) {
    params.lineProc({out, {rows, y, effect.planes}, planeValues.data(), effect.planes}, params);
  });
}

constexpr IMGROWPROC IMGCnvRows = rowWorker<filterLines>;

}  // namespace

CNVPARAMS& IMGCnvCreateParams(PreparedEffect& effect, IMGCNVLINEPROC lineProc, int level) {
  auto& params = effect.makeParams<CNVPARAMS>();
  params.lineProc = lineProc;
  params.imageType = effect.imageType;
  params.level = level;
  effect.paramFamily = IMG_PARAMS_3X3;
  effect.rowProc = IMGCnvRows;
  effect.srcRectProc = IMGCnvSourceRect;
  effect.refuseUnless(hasByteSamples(effect.imageType));
  return params;
}

}  // namespace zeb

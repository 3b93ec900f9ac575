/*
 * Runs a 3x3 rule over the rows of a tile group. IMGCnvCreateParams stores the rule, as a line
 * function or a row function, beside the callbacks for the engine, and filterLines later calls it
 * once per output row. A source that comes without data is read in its tiles if they hold the
 * columns, and is otherwise copied together first. With data, the rows go through PaddedRows,
 * whose margin supplies the neighbours at the edges.
 */
#include "filters/three_by_three.h"

#include <cstring>
#include <vector>

#include "engine/tile_group.h"

namespace zeb {
namespace {

constexpr int kMargin = 1;

void IMGCnvSourceRect(const tagRECT* wanted, const tagRECT* bounds, tagRECT* block, IMGMAPPARAMS*) {
  *block = grownWithin(*wanted, kMargin, kMargin, *bounds);
}

// A padded row of `samples` samples, with the pixels beside its ends copied apart.
RowInPlace besideCopied(const uint8_t* row, std::ptrdiff_t samples, int planes) {
  RowInPlace padded;
  padded.samples = row;
  // Aligned to the array's end, because row functions count back from there: with three planes the
  // pixel takes the last three bytes.
  std::memcpy(padded.before + sizeof(padded.before) - planes, row - planes, planes);
  std::memcpy(padded.after, row + samples, planes);
  return padded;
}

int filterLines(const TileGroup& group, const EFFECT_DATA& band, IMGPROGRESS* progress, IMGMAPPARAMS& effect) {
  const auto& params = paramsOf<CNVPARAMS>(effect);
  const int planes = effect.planes;
  if (!group.src.data) {
    if (TileRows::holdsColumnsOf(band.srcImage, group.dst.rect)) {
      TileRows rows(band.srcImage, group.src.rect, group.dst.rect);
      return forEachRow(group, progress, [&](int y, std::span<uint8_t> out) {
        // Called without a test, so a group may lack source data only when the row overload below,
        // which sets readsSourceTiles, made the parameters.
        params.rowsProc(out, rows[y - 1], rows[y], rows[y + 1], planes, params);
      });
    }
    const OwnedBlock block = copyOf(band.srcImage, group.src.rect);
    // `block` owns the copied samples and must live until this call returns.
    return filterLines(TileGroup(group.dst, block), band, progress, effect);
  }

  const PaddedRows rows(group.src, group.dst.rect, kMargin);
  if (params.rowsProc) {
    const std::ptrdiff_t samples = group.dst.rowBytes();
    return forEachRow(group, progress, [&](int y, std::span<uint8_t> out) {
      params.rowsProc(out, besideCopied(rows[y - 1], samples, planes), besideCopied(rows[y], samples, planes),
                      besideCopied(rows[y + 1], samples, planes), planes, params);
    });
  }
  std::vector<uint8_t> planeValues(group.dst.rowBytes());
  fillPixels(planeValues.data(), group.dst.rect.width(), params.planeValue.data(), planes);

  return forEachRow(group, progress, [&](int y, std::span<uint8_t> out) {
    params.lineProc({out, {rows, y, planes}, planeValues.data(), planes}, params);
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

CNVPARAMS& IMGCnvCreateParams(PreparedEffect& effect, IMGCNVROWSPROC rowsProc, int level) {
  // The braces make a typed null pointer, which selects the other overload; a bare nullptr would
  // fit both.
  CNVPARAMS& params = IMGCnvCreateParams(effect, IMGCNVLINEPROC{}, level);
  params.rowsProc = rowsProc;
  effect.traits.readsSourceTiles = true;
  return params;
}

}  // namespace zeb

/*
 * Applies tone curves to image samples by table lookup. Two paths lead to the same row loops: a
 * prepared effect runs its row worker over tables kept in its record, while other code can pass
 * byte curves directly. Both settle the sample type and plane count once per group, so the inner
 * loops carry no type checks. CMYK and Lab pixels of a prepared effect take a detour through a
 * temporary RGB block.
 */
#include "tone/xlate.h"

#include <algorithm>
#include <array>

#include "engine/routines.h"
#include "tone/byte_table.h"

namespace zeb {
namespace {

constexpr size_t kTableCount = 4;

template <class Sample>
constexpr size_t kTableSize = kFullScale<Sample> + 1;

// For each sample of a pixel, in memory order, its table.
template <class Entry, int Planes>
using PlaneTables = std::array<const Entry*, Planes>;

// Output has at most 256 distinct levels, since the table holds bytes.
uint16_t IMGToneMapLookup16(uint16_t sample, const uint8_t* table) { return fromByte<uint16_t>(table[toByte(sample)]); }

template <class Sample, class Entry, int Planes>
void mapRow(std::span<Sample> out, std::span<const Sample> in, PlaneTables<Entry, Planes> tables) {
  // The length must be a multiple of `Planes`, and `in` at least as long as `out`, because the
  // inner loop checks neither.
  const size_t size = out.size();
#pragma GCC unroll 4
  for (size_t i = 0; i < size; i += Planes) {
    for (int plane = 0; plane < Planes; ++plane) {
      if constexpr (std::is_same_v<Sample, Entry>) {
        out[i + plane] = tables[plane][in[i + plane]];
      } else {
        out[i + plane] = IMGToneMapLookup16(in[i + plane], tables[plane]);
      }
    }
  }
}

// `curves` lie one after the other in logical order, which an RGB pixel has backwards.
template <class Sample, int Planes, class Entry>
int mapGroup(const TileGroup& group, const Entry* curves, bool isRgb, IMGPROGRESS* progress) {
  PlaneTables<Entry, Planes> tables;
  for (int plane = 0; plane < Planes; ++plane) tables[plane] = curves + plane * kTableSize<Entry>;
  // With byte tables, plane 0 of an RGB pixel then reads from offset 512, the blue curve, and
  // plane 2 from offset 0, the red one.
  if (isRgb) std::ranges::reverse(tables);
  if constexpr (std::is_same_v<Sample, uint8_t> && std::is_same_v<Entry, uint8_t>) {
    // Where every channel has the same curve, a row is one run of bytes.
    const auto isFirst = [&](const uint8_t* table) { return std::equal(table, table + 256, tables[0]); };
    // Compares contents, not addresses. A single plane matches itself, so 8-bit gray takes this
    // path too.
    if (std::ranges::all_of(tables, isFirst)) {
      return forEachRow(group, progress,
                        [&](int y, std::span<uint8_t> out) { translateBytes(out, group.sourceRow(y), tables[0]); });
    }
  }
  return forEachRow(group, progress, [&](int y, std::span<uint8_t> out) {
    mapRow<Sample, Entry, Planes>(samplesOf<Sample>(out), samplesOf<Sample>(group.sourceRow(y)), tables);
  });
}

int mapThroughRgb(const TileGroup& group, const EFFECT_DATA& band, const IMGMAPPARAMS& effect, IMGPROGRESS* progress) {
  const OwnedBlock rgb(group.dst.rect, 3);
  if (!convertBlock(band.colorContext, group.src, effect.imageType, rgb, R_IMG_RGB)) return IMG_ERR_FAILED;
  // Source and destination may be the same block, as each result depends on its own sample alone.
  // A cancelled run returns before `group.dst` is written.
  const int result = mapThroughCurves({rgb, rgb}, R_IMG_RGB, tableOf<uint8_t>(effect), progress);
  if (result != IMG_OK) return result;
  return convertBlock(band.colorContext, rgb, R_IMG_RGB, group.dst, effect.imageType) ? IMG_OK : IMG_ERR_FAILED;
}

int translate(const TileGroup& group, const EFFECT_DATA& band, IMGPROGRESS* progress, IMGMAPPARAMS& effect) {
  const unsigned type = effect.imageType;
  if (type == R_IMG_CMYK || type == R_IMG_LAB) return mapThroughRgb(group, band, effect, progress);
  return withPixelType(type, [&]<class Sample, int Planes>() {
    // Three planes can only mean RGB here, since Lab has already branched off.
    return mapGroup<Sample, Planes>(group, tableOf<Sample>(effect), Planes == 3, progress);
  });
}

constexpr IMGROWPROC IMGXlateRows = rowWorker<translate>;

}  // namespace

int mapThroughCurves(const TileGroup& group, unsigned imageType, const uint8_t* curves, IMGPROGRESS* progress) {
  return withPixelType(imageType, [&]<class Sample, int Planes>() {
    // Lab also has three planes but keeps its curves in logical order.
    return mapGroup<Sample, Planes>(group, curves, Planes == 3 && imageType != R_IMG_LAB, progress);
  });
}

int mapThroughOneCurve(const TileGroup& group, unsigned imageType, const uint8_t* curve, IMGPROGRESS* progress) {
  // Posing as gray makes every sample its own pixel, so only the first 256 bytes of `curve` are
  // read, whatever the real channel count.
  return mapThroughCurves(group, has16BitSamples(imageType) ? R_IMG_GRAY16 : R_IMG_GRAY, curve, progress);
}

void* IMGXlateCreateParams(PreparedEffect& effect) {
  effect.rowProc = IMGXlateRows;
  effect.srcRectProc = IMGSourceRectIdentity;
  // Four tables take 1024 bytes for 8-bit samples and 524288 for 16-bit ones.
  const size_t tableBytes =
      has16BitSamples(effect.imageType) ? kTableSize<uint16_t> * sizeof(uint16_t) : kTableSize<uint8_t>;
  return effect.makeParams<BUFFER_CUSTOM_EFFECTPARAMS>(kTableCount * tableBytes).GetTable();
}

}  // namespace zeb

#include "tone/xlate.h"

#include "engine/routines.h"
#include "engine/tile_group.h"

namespace zeb {
namespace {

constexpr size_t kTableCount = 4;

template <class Sample>
constexpr size_t kTableSize = kFullScale<Sample> + 1;

template <class Sample, int Planes>
void mapRow(std::span<Sample> out, std::span<const Sample> in, const Sample* tables) {
  const Sample* red = tables + kRedCurve * kTableSize<Sample>;
  const Sample* green = tables + kGreenCurve * kTableSize<Sample>;
  const Sample* blue = tables + kBlueCurve * kTableSize<Sample>;
  for (size_t i = 0; i < out.size(); i += Planes) {
    if constexpr (Planes == 1) {
      out[i] = red[in[i]];
    } else {
      out[i + kBlue] = blue[in[i + kBlue]];
      out[i + kGreen] = green[in[i + kGreen]];
      out[i + kRed] = red[in[i + kRed]];
    }
  }
}

template <class Sample, int Planes>
int mapGroup(const TileGroup& group, const IMGMAPPARAMS& effect, IMGPROGRESS* progress) {
  const Sample* tables = tableOf<Sample>(effect);
  return forEachRow(group, progress, [&](int y, std::span<uint8_t> out) {
    mapRow<Sample, Planes>(samplesOf<Sample>(out), samplesOf<Sample>(group.sourceRow(y)), tables);
  });
}

int mapThroughRgb(const TileGroup& group, const EFFECT_DATA& band, const IMGMAPPARAMS& effect, IMGPROGRESS* progress) {
  const OwnedBlock rgb(group.dst.rect, 3);
  if (!convertBlock(band.colorContext, group.src, effect.imageType, rgb, R_IMG_RGB)) return IMG_ERR_FAILED;
  if (const int result = mapGroup<uint8_t, 3>({rgb, rgb}, effect, progress); result != IMG_OK) return result;
  return convertBlock(band.colorContext, rgb, R_IMG_RGB, group.dst, effect.imageType) ? IMG_OK : IMG_ERR_FAILED;
}

int IMGXlateRows(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, EFFECT_DATA* band,
                 IMGPROGRESS* progress, IMGMAPPARAMS* effect) {
  const TileGroup group(dst, dstStride, src, srcStride, *band, *effect);
  const unsigned type = effect->imageType;
  if (type == R_IMG_CMYK || type == R_IMG_LAB) return mapThroughRgb(group, *band, *effect, progress);
  return withPixelType(type,
                       [&]<class Sample, int Planes>() { return mapGroup<Sample, Planes>(group, *effect, progress); });
}

}  // namespace

void* IMGXlateCreateParams(PreparedEffect& effect) {
  effect.rowProc = IMGXlateRows;
  effect.srcRectProc = IMGSourceRectIdentity;
  const size_t tableBytes =
      has16BitSamples(effect.imageType) ? kTableSize<uint16_t> * sizeof(uint16_t) : kTableSize<uint8_t>;
  return effect.makeParams<BUFFER_CUSTOM_EFFECTPARAMS>(kTableCount * tableBytes).GetTable();
}

}  // namespace zeb

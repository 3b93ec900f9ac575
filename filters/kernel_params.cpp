/*
 * Creates the kernel parameter object and installs a callback that reads the radius from it on
 * each call, so a radius raised after makeKernelParams still widens the source rectangle.
 */
#include "filters/kernel_params.h"

#include "engine/tile_group.h"

namespace zeb {

void IMGKrnParamsSourceRect(const tagRECT* wanted, const tagRECT* bounds, tagRECT* block, IMGMAPPARAMS* effect) {
  const int radius = paramsOf<IMGKRNPARAMS>(*effect).radius;
  *block = grownWithin(*wanted, radius, radius, *bounds);
}

IMGKRNPARAMS& makeKernelParams(PreparedEffect& effect, int radius) {
  auto& params = effect.makeParams<IMGKRNPARAMS>();
  params.radius = radius;
  effect.paramFamily = IMG_PARAMS_KERNEL;
  effect.srcRectProc = IMGKrnParamsSourceRect;
  return params;
}

}  // namespace zeb

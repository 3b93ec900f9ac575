#pragma once

#include <zebimg/effects/engine.h>

namespace zeb {

/// Runs the black-and-white lens on the OpenCL device, if the host allows that and the run is one that the kernel can
/// do. False, with nothing written, if it is not or anything fails: the processor is to do the run then.
[[nodiscard]] bool tryBWLensOnOpenCL(const EFFECT_DATA& run, const IMGMAPPARAMS& effect);

}  // namespace zeb

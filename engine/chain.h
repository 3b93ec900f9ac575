#pragma once

#include <zebimg/effects/chain.h>

namespace zeb {

/// The whole-image function of a prepared chain.
int runChain(EFFECT_DATA* run, IMGMAPPARAMS* effect, IMGPROGRESS* progress);

/// A prepared chain whose nodes stay the host's, and must outlive it.
IMGMAPPARAMS* prepareBorrowedChain(unsigned imageType, const IMG_MULTIEFFECT_PARAMS& chain);

}  // namespace zeb

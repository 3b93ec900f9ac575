// The workers of the filters that pick one sample of a square window by its rank.
#pragma once

#include <zebimg/effects/engine.h>
#include <zebplatform/support/block.h>

namespace zeb {

int IMGKrnMaxMinRows(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, EFFECT_DATA* band,
                     IMGPROGRESS* progress, IMGMAPPARAMS* effect);
int IMGKrnMedianRows(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, EFFECT_DATA* band,
                     IMGPROGRESS* progress, IMGMAPPARAMS* effect);

/// The part of a source block that lies in the run's region. If they do not meet, it is the block's edge nearest to
/// the region; an empty region sets no limit.
tagRECT validPartOf(const tagRECT& block, const tagRECT& region);

}  // namespace zeb

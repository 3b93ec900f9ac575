// What the tent filters share with the gaussian that is built on a tent.
#pragma once

#include <zebimg/effects/engine.h>

namespace zeb {

/// The effect word that holds the tent's half width.
inline constexpr int kTentRadiusWord = 1;

/// The source-rectangle callback: grows the rectangle by that, and by one more column on the right.
void IMGKrnSourceRect(const tagRECT* wanted, const tagRECT* bounds, tagRECT* block, IMGMAPPARAMS* effect);

}  // namespace zeb

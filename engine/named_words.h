// An effect's eight words under names of its own.
//
// An effect declares a record of eight `int32_t` fields, one for each word in the words' order, and names the words
// it does not use too, so that every field lies over its word and hosts see the layout they always saw:
//
//     struct SwirlWords { int32_t unused, angle, centreX, centreY, unused4, unused5, quality, unused7; };
//
//     setWords(effect, SwirlWords{0, angle, centreX, centreY, 0, 0, quality});
//     const auto words = wordsOf<SwirlWords>(*effect);
#pragma once

#include <zebimg/effects/engine.h>

#include <bit>
#include <cstring>
#include <type_traits>

namespace zeb {

template <class Words>
concept EffectWords = std::is_trivially_copyable_v<Words> && std::has_unique_object_representations_v<Words> &&
                      sizeof(Words) == sizeof(IMGMAPPARAMS::effectWords);

template <EffectWords Words>
Words wordsOf(const IMGMAPPARAMS& effect) {
  return std::bit_cast<Words>(effect.effectWords);
}

/// Writes all eight words; those that the record leaves out of its initialiser become 0.
template <EffectWords Words>
void setWords(IMGMAPPARAMS& effect, const Words& words) {
  std::memcpy(effect.effectWords, &words, sizeof words);
}

}  // namespace zeb

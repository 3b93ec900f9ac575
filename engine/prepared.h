// What a Prep makes its record with.
#pragma once

#include <zebimg/effects/engine.h>
#include <zebimg/effects/numbers.h>
#include <zebplatform/support/guard.h>
#include <zebplatform/support/handles.h>
#include <zebplatform/support/pixels.h>

#include <cstdlib>
#include <memory>
#include <span>
#include <utility>

namespace zeb {

/// What an effect reads, and so what the engine must do for it.
enum class Reach {
  /// Other pixels than the one it computes. In place, it is given a copy as its source.
  kSurroundings,
  /// Only the pixel that it computes: in place it needs no copy, and a tile of one colour is computed as one pixel.
  /// A row worker says this by installing `IMGSourceRectIdentity`.
  kOwnPixel,
  /// Only the pixel that it computes, but equal pixels need not come out equal.
  kOwnPixelAndChance,
  /// The images as a whole. Its rectangles are not paired, and it looks after a run in place itself.
  kWholeImages,
};

/// What the engine needs to know of an effect beyond the public record.
struct EffectTraits {
  int refusal = IMG_OK;  ///< If set, every run answers this and does nothing.
  Reach reach = Reach::kSurroundings;
  bool takesAnyDestinationType = false;
};

struct PreparedEffect final : IMGMAPPARAMS {
  PreparedEffect(unsigned effectKind, unsigned type);

  /// Makes every run end with `code` unless the effect can do what it was asked. Answers `isServed`.
  bool refuseUnless(bool isServed, int code = IMG_ERR_UNSUPPORTED) {
    if (!isServed) traits.refusal = code;
    return isServed;
  }

  /// Makes the parameter object.
  template <class Params, class... Arguments>
  Params& makeParams(Arguments&&... arguments) {
    auto* params = new Params(std::forward<Arguments>(arguments)...);
    delete std::exchange(effectParams, params);
    return *params;
  }

  EffectTraits traits;
};

using EffectHandle = std::unique_ptr<IMGMAPPARAMS>;

/// The body of a Prep: `fill(PreparedEffect&)` completes a new record. If it throws, the answer is null.
template <class Fill>
IMGMAPPARAMS* prepare(unsigned kind, unsigned imageType, Fill&& fill) noexcept {
  return guard<IMGMAPPARAMS*>(nullptr, [&] {
    auto effect = std::make_unique<PreparedEffect>(kind, imageType);
    fill(*effect);
    return effect.release();
  });
}

/// Puts a zero-filled table of `count` entries into one of a record's empty table slots.
template <class Entry>
std::span<Entry> makeTable(void*& slot, size_t count) {
  slot = require(std::calloc(count, sizeof(Entry)));
  return {static_cast<Entry*>(slot), count};
}

/// The parameter object that the effect's Prep made.
template <class Params>
Params& paramsOf(const IMGMAPPARAMS& effect) {
  return static_cast<Params&>(*effect.effectParams);
}

/// The data of a `CUSTOM_EFFECTPARAMS`.
template <class Data>
Data* tableOf(const IMGMAPPARAMS& effect) {
  return static_cast<Data*>(paramsOf<CUSTOM_EFFECTPARAMS>(effect).GetTable());
}

/// The row worker that stands for a refusal in a record that the host made, which has no traits of its own.
int refuseRows(uint8_t*, int, const uint8_t*, int, EFFECT_DATA*, IMGPROGRESS*, IMGMAPPARAMS*);

/// The traits of any record, also of one that a host put together.
EffectTraits traitsOf(const IMGMAPPARAMS& effect);

/// RGB, CMYK, grey, paletted, Lab and mask.
constexpr bool hasByteSamples(unsigned type) {
  return type == R_IMG_RGB || type == R_IMG_CMYK || type == R_IMG_GRAY || type == R_IMG_PALETTED || type == R_IMG_LAB ||
         type == R_IMG_MASK;
}

}  // namespace zeb

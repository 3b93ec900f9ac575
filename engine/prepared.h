// What a Prep makes its record with.
#pragma once

#include <zebimg/effects/engine.h>
#include <zebimg/effects/numbers.h>
#include <zebplatform/support/guard.h>
#include <zebplatform/support/handles.h>
#include <zebplatform/support/pixels.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include "engine/tile_group.h"

namespace zeb {

/// What an effect reads, and so what the engine must do for it.
enum class Reach {
  /// Other pixels than the one it computes. In place, it is given a copy as its source.
  kSurroundings,
  /// Only the pixel that it computes: in place it needs no copy, and a tile of one colour is computed as one pixel
  /// unless the effect depends on chance. A row worker that installs `IMGSourceRectIdentity` is taken to say this.
  kOwnPixel,
  /// The source area and nothing around it, in a whole-image function: in place, only that is copied.
  kSourceArea,
  /// The images as a whole. Its rectangles are not paired, and it looks after a run in place itself.
  kWholeImages,
};

/// How a run of the effect may be cut among threads.
enum class Split {
  /// One band, on the calling thread.
  kOneBand,
  /// Bands on the task runner: one per processor at most for an effect whose bytes depend on the split, and otherwise
  /// several smaller ones for each processor, taken by whichever thread is free. A whole-image function is then called
  /// once per band, with the band's destination rectangle, the source rectangle moved with it and the rest of the run
  /// record whole; it reports through the band's progress record, and keeps its working state per call.
  kBands,
};

/// A faster way to do a run than the processor's, which the engine tries first when the effect is run by number.
/// False, with nothing written, when it cannot do this run.
using AcceleratedRoute = bool (*)(const EFFECT_DATA& run, const IMGMAPPARAMS& effect);

/// What the engine needs to know of an effect beyond the public record. A Prep states it once, in its record's
/// `traits`; for a record that a host put together, the engine works it out from the kind and the slots.
struct EffectTraits {
  int refusal = IMG_OK;  ///< If set, every run answers this and does nothing.
  /// What a run answers, and does nothing, where the effect can only tell from the run's images; `IMG_OK` to go on.
  /// Asked once the engine has found nothing to refuse, before any band starts, so that a split effect refuses with its
  /// own code: a band can carry no more than that it failed.
  int (*refusalFor)(const EFFECT_DATA& run, const IMGMAPPARAMS& effect) = nullptr;
  Reach reach = Reach::kSurroundings;
  /// Its bytes depend on the split into bands, so that equal pixels need not come out equal.
  bool dependsOnSplit = false;
  bool takesAnyDestinationType = false;
  /// In place, it copies what it still has to read itself, so the engine copies nothing for it.
  bool copiesSourceItself = false;
  /// Left unset, row workers run in bands and a whole-image function runs once.
  std::optional<Split> split;
  /// Its bytes do not depend on the split even where a band cuts across tiles, so that a picture of a few tiles can be
  /// shared out among the processors in runs of rows. Without this, bands are cut on the tile grid alone.
  bool cutsWithinTiles = false;
  /// Its row worker reads a tiled source where it lies: for a group without alpha, the engine then hands it no source
  /// block but the source image, in the group's run record.
  bool readsSourceTiles = false;
  /// The row worker with alpha serves whenever the source has alpha, also where the destination has none.
  bool alphaFromSource = false;
  /// The row worker without alpha sets every pixel of the group that it is given, before it answers `IMG_OK`: a fresh
  /// tile of the destination is then not painted its colour first.
  bool setsEveryPixel = false;
  AcceleratedRoute accelerated = nullptr;
};

/// The slots of a record, which its traits speak for: a host that puts in a worker of its own is not held to them.
struct EffectSlots {
  uint32_t isChain = 0;
  IMGROWPROC rowProc = nullptr;
  IMGROWALPHAPROC rowAlphaProc = nullptr;
  IMGIMAGEPROC imageProc = nullptr;
  IMGIMAGEPROC imageAlphaProc = nullptr;
  IMGSRCRECTPROC srcRectProc = nullptr;

  explicit EffectSlots(const IMGMAPPARAMS& effect)
      : isChain(effect.isChain),
        rowProc(effect.rowProc),
        rowAlphaProc(effect.rowAlphaProc),
        imageProc(effect.imageProc),
        imageAlphaProc(effect.imageAlphaProc),
        srcRectProc(effect.srcRectProc) {}
  EffectSlots() = default;
  bool operator==(const EffectSlots&) const = default;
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
  /// Whether a Prep made the record, so that `traits` are its own word rather than the host's silence.
  bool traitsAreDeclared = false;
  /// The slots that `traits` were declared for.
  EffectSlots declaredSlots;
};

/// Settles what a Prep left unset in its traits, once the slots are filled.
void settleTraits(PreparedEffect& effect);

/// Gives a record that a Prep made, and that another has just filled anew, the traits of what it now is. A record that
/// a host made is left as it is, since its traits are worked out from its kind and slots at each run.
void declareAnew(IMGMAPPARAMS& effect, const EffectTraits& traits);

using EffectHandle = std::unique_ptr<IMGMAPPARAMS>;

/// The body of a Prep: `fill(PreparedEffect&)` completes a new record. If it throws, the answer is null.
template <class Fill>
IMGMAPPARAMS* prepare(unsigned kind, unsigned imageType, Fill&& fill) noexcept {
  return guard<IMGMAPPARAMS*>(nullptr, [&] {
    auto effect = std::make_unique<PreparedEffect>(kind, imageType);
    fill(*effect);
    settleTraits(*effect);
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

inline int refuse(const TileGroup&, const EFFECT_DATA&, IMGPROGRESS*, IMGMAPPARAMS&) { return IMG_ERR_UNSUPPORTED; }

/// The row worker that stands for a refusal in a record that the host made, which has no traits of its own.
inline constexpr IMGROWPROC refuseRows = rowWorker<refuse>;

/// The traits of any record, also of one that a host put together, with nothing left unset.
EffectTraits traitsOf(const IMGMAPPARAMS& effect);

/// RGB, CMYK, grey, paletted, Lab and mask.
constexpr bool hasByteSamples(unsigned type) {
  return type == R_IMG_RGB || type == R_IMG_CMYK || type == R_IMG_GRAY || type == R_IMG_PALETTED || type == R_IMG_LAB ||
         type == R_IMG_MASK;
}

}  // namespace zeb

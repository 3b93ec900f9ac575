// One row for each numbered effect: its record, and how that is handed to its Prep.

#include "engine/effect_table.h"

#include <zebimg/effects.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <type_traits>

#include "engine/chain.h"
#include "engine/prepared.h"
#include "engine/tone_tables.h"

namespace zeb {
namespace {

// Hosts may make records themselves and leave them to us to delete, so each keeps the allocator it has always had.
template <IMG_EFFECT Number>
constexpr bool kIsMadeWithNew = Number == IMG_EFFECT_CONVERT_TO_PALETTED ||
                                (Number >= IMG_EFFECT_BW_LENS && Number <= IMG_EFFECT_VIBRANCE);

// Makes a record for a host to fill in. It is value-initialised on both paths, and null means that
// there was no memory. The allocator follows from `Number` alone, so the record must go back
// through `deleteRecord` of the same row.
template <IMG_EFFECT Number, class Record>
void* createRecord() {
  // The nothrow form answers null on failure, as calloc does, so callers have one case to check
  // and no exception crosses the table's function pointer.
  if constexpr (kIsMadeWithNew<Number>) return new (std::nothrow) Record();
  void* memory = std::calloc(1, sizeof(Record));
  // The constructor has to run even over zeroed memory: it begins the record's lifetime and sets
  // members whose initialisers are not zero.
  return memory ? new (memory) Record() : nullptr;
}

// Chosen for records that own nothing: a pointer to any record type converts to `const void*`, but
// an exact overload wins. A record that comes to own something needs its own overload, declared
// above `deleteRecord`, or its parts would leak.
void releaseParts(const void*) {}
// Reads the record, so unlike the overload above it must not be given null.
void releaseParts(IMG_CONVERTTOPALETTED_PARAMS* record) { RIPDestroyPalette(record->paletteCache); }
// A chain prepared from this record borrows these nodes, so it must be finished with before the
// record is deleted.
void releaseParts(IMG_MULTIEFFECT_PARAMS* record) { IMGMultiEffectDeleteAllEffects(record); }

// Takes a record from `createRecord` of the same row, or one that a host made with the matching
// allocator. The parts go first, because they are reached through the record's own fields.
template <IMG_EFFECT Number, class Record>
void deleteRecord(void* memory) {
  auto* record = static_cast<Record*>(memory);
  releaseParts(record);
  // Only `delete` runs a destructor. Whatever a record on the `free` side owns must therefore
  // already have been released by `releaseParts`.
  kIsMadeWithNew<Number> ? delete record : std::free(record);
}

// `Prep` is a lambda without captures that takes the record and the request. Only an effect without parameters runs
// without a record.
template <IMG_EFFECT Number, class Record, class Prep>
constexpr NumberedEffect row(unsigned flags, Prep) {
  // The values follow the order of the fields in `NumberedEffect`, and `handBack` keeps its null
  // default. The Prep argument is unnamed because only its type matters: a lambda without captures
  // can be made again as `Prep{}`, which lets the wrapper below be a plain function pointer.
  return {Number,
          flags,
          sizeof(Record),
          createRecord<Number, Record>,
          deleteRecord<Number, Record>,
          [](void* record, const Request& request) -> IMGMAPPARAMS* {
            if (record) return Prep{}(*static_cast<Record*>(record), request);
            // Left uninitialised on purpose of its use: it only gives the Prep something to bind
            // its reference to.
            Record unread;
            // A member named `unused` marks a record without parameters. For any other type a
            // missing record answers null, just as a refusing Prep does. Do not give that name to
            // a member of a record whose Prep reads its fields, or a null record would run on
            // indeterminate values.
            return requires { unread.unused; }
            ? Prep{}(unread, request) : nullptr;
          }};
}

// The same for an effect with a result: `HandBack` takes the record and the prepared effect after its run.
template <IMG_EFFECT Number, class Record, class Prep, class HandBack>
constexpr NumberedEffect row(unsigned flags, Prep prep, HandBack) {
  NumberedEffect effect = row<Number, Record>(flags, prep);
  // Needs a real record, since it is dereferenced unchecked, whereas `prepare` accepts null for
  // some effects. The prepared effect must still exist when this is called.
  effect.handBack = [](void* record, const IMGMAPPARAMS& prepared) {
    HandBack{}(*static_cast<Record*>(record), prepared);
  };
  return effect;
}

// clang-format off
constexpr NumberedEffect kEffects[] = {
    // Tone
    row<IMG_EFFECT_BCI, BCIParams>(kOnPalette | kChainStep, [](auto& p, auto& r) {
      return IMGAdjustBCIPrep(r.type, p.brightness, p.contrast, p.intensity);
    }),
    row<IMG_EFFECT_GAMMA, GammaParams>(kOnPalette, [](auto& p, auto& r) {
      return IMGGammaPrep(r.type, p.gamma);
    }),
    row<IMG_EFFECT_POSTERIZE, PosterizeParams>(kOnPalette, [](auto& p, auto& r) {
      return IMGPosterizePrep(r.type, p.levels);
    }),
    row<IMG_EFFECT_COLOR_BALANCE, ColorBalanceParams>(kOnPalette, [](auto& p, auto& r) {
      return IMGAdjustCBalancePrep(r.type, p.cyanRed, p.magentaGreen, p.yellowBlue, p.shadows, p.midtones,
                                   p.highlights, p.preserveLuminance);
    }),
    row<IMG_EFFECT_SOLARIZE, SolarizeParams>(kOnPalette, [](auto& p, auto& r) {
      return IMGSolarizePrep(r.type, p.level);
    }),
    row<IMG_EFFECT_INVERT, InvertParams>(kOnPalette, [](auto&, auto& r) {
      return IMGInvertPrep(r.type);
    }),
    row<IMG_EFFECT_LEVELS, LevelsParams>(kOnPalette, [](auto& p, auto& r) {
      return prepareLevels(p, r);
    }),
    row<IMG_EFFECT_SAMPLE_TARGET, SampleTargetParams>(kOnPalette, [](auto& p, auto& r) {
      return prepareSampleTarget(p, r);
    }),
    row<IMG_EFFECT_TONE_MAP, ToneMapParams>(kOnPalette, [](auto& p, auto& r) {
      return IMGEqualizePrep(r.type, p.table);
    }),
    row<IMG_EFFECT_THRESHOLD, ThresholdParams>(kPlain, [](auto& p, auto& r) {
      return IMGThresholdPrep(r.type, p.channel, p.mode, p.low, p.threshold, p.high, p.table);
    }),
    row<IMG_EFFECT_EXPOSURE, ExposureParams>(kPlain, [](auto& p, auto& r) {
      return IMGExposurePrep(r.type, p.level);
    }),
    row<IMG_EFFECT_GRADIENT_MAP, GradientMapLensParams>(kOnPalette, [](auto& p, auto& r) {
      // The record goes in by address and not field by field, so anything the Prep writes through
      // the pointer lands in the host's record.
      return IMGGradientMapLensPrep(r.type, &p);
    }),
    row<IMG_EFFECT_CONVERT_TO_PALETTED, IMG_CONVERTTOPALETTED_PARAMS>(kPlain, [](auto& p, auto& r) {
      return IMGConvertToPalettedPrep(r.type, &p);
    }),

    // Colour
    row<IMG_EFFECT_HSL_EXTENDED, HSLExtendedParams>(kOnPalette | kChainStep, [](auto& p, auto& r) {
      return IMGAdjustHSLExPrep(r.type, p.hue, p.saturation, p.lightness);
    }),
    row<IMG_EFFECT_DESATURATE, DesaturateParams>(kOnPalette, [](auto&, auto& r) {
      return IMGDesaturatePrep(r.type);
    }),
    row<IMG_EFFECT_SELECTIVE_COLOR, SelectiveColorParams>(kOnPalette, [](auto& p, auto& r) {
      return IMGSelectiveColorPrep(r.type, p.cyan, p.magenta, p.yellow, p.black, p.mode);
    }),
    row<IMG_EFFECT_REPLACE_COLORS, ReplaceColorsParams>(kOnPalette, [](auto& p, auto& r) {
      // The colour context is a reference held by the request, so it has to be alive while the
      // effect is prepared.
      return IMGReplaceColorsPrep(r.type, p.from, p.to, p.tolerance, p.skipNeutral, p.direct, r.context);
    }),
    row<IMG_EFFECT_BW_LENS, BWLensParams>(kOnPalette, [](auto& p, auto& r) {
      return IMGBWLensPrep(r.type, &p);
    }),
    row<IMG_EFFECT_CHANNEL_MIXER, ChannelMixerParams>(kOnPalette, [](auto& p, auto& r) {
      return IMGChannelMixerPrep(r.type, &p);
    }),
    row<IMG_EFFECT_PHOTO_FILTER, PhotoFilterParams>(kOnPalette, [](auto& p, auto& r) {
      return IMGPhotoFilterPrep(r.type, &p);
    }),
    row<IMG_EFFECT_VIBRANCE, VibranceParams>(kOnPalette, [](auto& p, auto& r) {
      return IMGVibrancePrep(r.type, &p);
    }),

    // Filters
    row<IMG_EFFECT_USER_KERNEL, UserKernelParams>(kChainStep, [](auto& p, auto& r) {
      return IMGKrnUserDefinedPrep(r.type, p.kernel, p.divisor, p.offset, p.lightnessOnly);
    }),
    row<IMG_EFFECT_JAGGY_DESPECKLE, JaggyDespeckleParams>(kChainStep, [](auto& p, auto& r) {
      return IMGKrnJaggyDespecklePrep(r.type, p.width, p.height);
    }),
    row<IMG_EFFECT_SHARPEN, SharpenParams>(kChainStep, [](auto& p, auto& r) {
      return IMGKrnSharpenPrep(r.type, p.level, p.threshold, p.lightnessOnly);
    }),
    row<IMG_EFFECT_SMOOTH, SmoothParams>(kChainStep, [](auto& p, auto& r) {
      return IMGCnvSmoothPrep(r.type, p.level);
    }),
    row<IMG_EFFECT_SOFTEN, SoftenParams>(kChainStep, [](auto& p, auto& r) {
      return IMGCnvSoftenPrep(r.type, p.level);
    }),
    row<IMG_EFFECT_PSYCHEDELIC, PsychedelicParams>(kPlain, [](auto& p, auto& r) {
      return IMGCnvPsychedelicPrep(r.type, p.level);
    }),
    row<IMG_EFFECT_REMOVE_NOISE, RemoveNoiseParams>(kChainStep, [](auto& p, auto& r) {
      return IMGCnvRemoveNoisePrep(r.type, p.threshold, p.automatic);
    }),

    // Rank order, pixelate and noise
    row<IMG_EFFECT_MEDIAN, MedianParams>(kPlain, [](auto& p, auto& r) {
      return IMGKrnMedianPrep(r.type, p.radius);
    }),
    row<IMG_EFFECT_DUST_SCRATCH, DustScratchParams>(kPlain, [](auto& p, auto& r) {
      return IMGKrnDustScratchPrep(r.type, p.radius, p.threshold);
    }),
    row<IMG_EFFECT_PIXELATE, PixelateParams>(kPlain, [](auto& p, auto& r) {
      // Preparing without a source image is allowed, and the Prep then gets a null palette.
      return IMGPixelatePrep(r.type, p.mode, p.width, p.height, p.opacity, p.centreX, p.centreY,
                             r.source ? RIPGetPalette(r.source) : nullptr);
    }),
    row<IMG_EFFECT_ADD_NOISE, AddNoiseParams>(kChainStep, [](auto& p, auto& r) {
      return IMGAddNoisePrep(r.type, p.noiseKind, p.colorMode, p.level, p.density, p.color, r.context);
    }),

    // Blur
    row<IMG_EFFECT_GAUSSIAN_BLUR, GaussianBlurParams>(kPlain, [](auto& p, auto& r) {
      return IMGKrnGaussianBlurPrep(r.type, p.radius);
    }),
    row<IMG_EFFECT_GAUSSIAN_BLUR_LENS, GaussianBlurLensParams>(kPlain, [](auto& p, auto& r) {
      return IMGKrnGaussianBlurLensPrep(r.type, p.radius);
    }),
    row<IMG_EFFECT_UNSHARP_MASK, UnsharpMaskParams>(kPlain, [](auto& p, auto& r) {
      return IMGKrnUnsharpMaskPrep(r.type, p.radius, p.percent, p.threshold);
    }),

    // Distort
    row<IMG_EFFECT_SCATTER, ScatterParams>(kPlain, [](auto& p, auto& r) {
      return IMGScatterPrep(r.type, p.scatterX, p.scatterY);
    }),

    // Scan
    row<IMG_EFFECT_SCAN_AUTO_CROP, ScanAutoCropParams>(kPlain, [](auto& p, auto& r) {
      return IMGScanAutoCropPrep(r.type, &p.rect);
    }, [](auto& p, auto& prepared) {
      // The run leaves its rectangle in the prepared parameters, so it is copied to the host's
      // record from there, before the prepared effect is released.
      p.rect = paramsOf<CROPPARAMS>(prepared).rect;
    }),
    row<IMG_EFFECT_SCAN_BACKGROUND, ScanBackgroundParams>(kPlain, [](auto& p, auto& r) {
      return IMGScanBkgndPrep(r.type, p.mode, p.level);
    }),
    row<IMG_EFFECT_SCAN_DESKEW, ScanDeskewParams>(kPlain, [](auto& p, auto& r) {
      // The angle is passed by address and the row has no hand-back, so the table itself copies
      // nothing into the record after the run.
      return IMGScanDeskewPrep(r.type, &p.angle);
    }),
    row<IMG_EFFECT_SCAN_NOISE, ScanNoiseParams>(kPlain, [](auto& p, auto& r) {
      return IMGScanNoisePrep(r.type, p.mode, p.amount);
    }),

    // Chain
    row<IMG_EFFECT_CHAIN, IMG_MULTIEFFECT_PARAMS>(kPlain, [](auto& p, auto& r) {
      // The nodes are not copied: the host's record and its effects must stay alive and in place
      // until the prepared chain has been released.
      return prepareBorrowedChain(r.type, p);
    }),
};
// clang-format on

static_assert(std::size(kEffects) == 41);

}  // namespace

// Searches the rows in order, so the first row with a number would win over a later one. The
// answer points into the constant table: it stays valid for the whole program and is not to be
// freed.
const NumberedEffect* findNumberedEffect(int number) {
  const auto* found = std::ranges::find(kEffects, number, &NumberedEffect::number);
  // The end of the table is not a row, so it has to become null before a caller could read through
  // it.
  return found == std::end(kEffects) ? nullptr : found;
}

}  // namespace zeb

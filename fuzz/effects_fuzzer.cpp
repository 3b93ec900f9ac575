// Calls the effects and their helpers with any arguments but invalid pointers. An input's first byte picks a row of
// `kCalls`, and the rest becomes its arguments, images and rectangles.
//
// Beyond what the sanitizers see: no tile stays locked, the source is only read, and a refusal changes nothing.

#include "fuzz/effects/input.h"
#include "fuzz/effects/stage.h"

namespace fuzz {
namespace {

using Effect = zeb::Handle<IMGMAPPARAMS, IMGDeleteParams>;

const ColorSystem::ColorContext context;

// ---- Preps ----------------------------------------------------------------------------------------------------------

unsigned anyTypeNumber(Input& in) { return in.oneIn(32) ? any<unsigned>(in) : in.imageType(); }

// Runs an effect, which it deletes; at times again on other images, since a record may keep things from run to run.
void run(Input& in, IMGMAPPARAMS* prepared, unsigned destinationType = 0, int strip = kLongStrip) {
  const Effect effect(prepared);
  // A prep may turn its arguments down and return null, which leaves nothing to run.
  if (!effect) return;
  for (int runs = in.oneIn(4) ? 2 : 1; runs > 0; --runs) {
    // The effect's type may be a number that stands for no image type, as anyTypeNumber() can
    // return anything; no image can be made of that, so the source then gets a real type. One time
    // in 32 the source's type is drawn apart from the effect's even when that is valid, so that a
    // mismatch is met too.
    const bool fitting = RIPGetNumPlanesFromType(effect->imageType) > 0 && !in.oneIn(32);
    Stage stage(in, fitting ? effect->imageType : in.imageType(), destinationType, strip);
    const int result = IMGDoImageEx(&stage.run, effect.get(), stage.progress);
    // These two results count as refusals, after which the destination must be as it was. After
    // any other result, a cancelled run included, it may be partly written, and only the locks and
    // the source are checked.
    stage.checkAfterwards(result == IMG_ERR_UNSUPPORTED || result == IMG_ERR_IMAGE_TYPE);
  }
}

// `Length` is that of the arrays among its parameters.
template <auto Prep, size_t Length = 1>
void prep(Input& in) {
  // Only the image type is chosen here; callWithAny() makes up the remaining arguments for
  // whatever signature `Prep` has.
  run(in, callWithAny<Length>(in, Prep, anyTypeNumber(in)));
}

void convertToPaletted(Input& in) {
  auto params = any<IMG_CONVERTTOPALETTED_PARAMS>(in);
  run(in, IMGConvertToPalettedPrep(anyTypeNumber(in), &params), R_IMG_PALETTED);
  // The cached palette goes last, after run() has deleted the effect, in case the effect still
  // refers to it.
  RIPDestroyPalette(params.paletteCache);
}

void gaussianIntoRecord(Input& in) {
  IMGMAPPARAMS* effect = IMGCreateMapParams(IMG_EFFECT_GAUSSIAN_BLUR, anyTypeNumber(in));
  // With no call the record runs just as it was created, and a second call meets what the first
  // one left in it. The results are ignored, so the record also runs after a prep that failed.
  for (int calls = in.between(0, 2); calls > 0; --calls) IMGGBlurPrep(in.number(), effect);
  run(in, effect);
}

// Its spins and zooms take about a sample for every pixel along the way.
void radialBlur(Input& in) { run(in, callWithAny(in, IMGRadialBlurPrep, anyTypeNumber(in)), 0, kShortStrip); }

void mapObject(Input& in) {
  // Drawn ahead because the three map constants stand behind them in the argument list, and those
  // have to be fixed for this effect.
  const auto [percent, x, y, mode] = any<std::array<int, 4>>(in);
  run(in, callWithAny(in, IMGMapObjectPrep, anyTypeNumber(in), percent, x, y, mode, IMG_MAP_SPHERE, IMG_MAP_ROWS,
                      IMG_MAP_COLUMNS));
}

void lighting(Input& in) {
  // The count goes to the prep as it is, even when negative, while the array gets at least length
  // 0. A drawn -7 passes -7 with an array of no lights, and 1000 passes 4 with an array of four.
  // The array may also be null whatever the count.
  const int count = std::min(in.number(), 4);
  LIGHTSOURCETYPE* lights = arrayOrNull<LIGHTSOURCETYPE>(in, std::max(count, 0));
  run(in, IMGLightingEffectsPrep(anyTypeNumber(in), count, lights, nullptr));
}

// ---- Effects by number, and chains ----------------------------------------------------------------------------------

template <class Record>
void fillRecord(Input& in, void* record) {
  // The cast is unchecked: `Record` must be the type that IMGCreateEffectParams() makes for the
  // number in the same row of `kNumbered`, or this writes over foreign memory. The record must not
  // be null.
  fill(in, *static_cast<Record*>(record));
}

// Declared early because the functions go round in a circle: the table names fillChain(), which
// calls anyRecord(), which looks into the table.
void fillChain(Input& in, void* record);

// Ties an effect number to the function that knows the type of its record, since the record itself
// is passed around as a void pointer.
struct Numbered {
  IMG_EFFECT number;
  void (*fill)(Input&, void* record);
};

// Any number for which IMGCreateEffectParams() returns a record needs a row here, because
// anyRecord() uses the row it looks up without a test for the end of the table.
constexpr Numbered kNumbered[] = {
    {IMG_EFFECT_BCI, fillRecord<BCIParams>},
    {IMG_EFFECT_GAMMA, fillRecord<GammaParams>},
    {IMG_EFFECT_POSTERIZE, fillRecord<PosterizeParams>},
    {IMG_EFFECT_COLOR_BALANCE, fillRecord<ColorBalanceParams>},
    {IMG_EFFECT_SOLARIZE, fillRecord<SolarizeParams>},
    {IMG_EFFECT_INVERT, fillRecord<InvertParams>},
    {IMG_EFFECT_LEVELS, fillRecord<LevelsParams>},
    {IMG_EFFECT_SAMPLE_TARGET, fillRecord<SampleTargetParams>},
    {IMG_EFFECT_TONE_MAP, fillRecord<ToneMapParams>},
    {IMG_EFFECT_THRESHOLD, fillRecord<ThresholdParams>},
    {IMG_EFFECT_EXPOSURE, fillRecord<ExposureParams>},
    {IMG_EFFECT_GRADIENT_MAP, fillRecord<GradientMapLensParams>},
    {IMG_EFFECT_CONVERT_TO_PALETTED, fillRecord<IMG_CONVERTTOPALETTED_PARAMS>},
    {IMG_EFFECT_HSL_EXTENDED, fillRecord<HSLExtendedParams>},
    {IMG_EFFECT_DESATURATE, fillRecord<DesaturateParams>},
    {IMG_EFFECT_SELECTIVE_COLOR, fillRecord<SelectiveColorParams>},
    {IMG_EFFECT_REPLACE_COLORS, fillRecord<ReplaceColorsParams>},
    {IMG_EFFECT_BW_LENS, fillRecord<BWLensParams>},
    {IMG_EFFECT_CHANNEL_MIXER, fillRecord<ChannelMixerParams>},
    {IMG_EFFECT_PHOTO_FILTER, fillRecord<PhotoFilterParams>},
    {IMG_EFFECT_VIBRANCE, fillRecord<VibranceParams>},
    {IMG_EFFECT_USER_KERNEL, fillRecord<UserKernelParams>},
    {IMG_EFFECT_JAGGY_DESPECKLE, fillRecord<JaggyDespeckleParams>},
    {IMG_EFFECT_SHARPEN, fillRecord<SharpenParams>},
    {IMG_EFFECT_SMOOTH, fillRecord<SmoothParams>},
    {IMG_EFFECT_SOFTEN, fillRecord<SoftenParams>},
    {IMG_EFFECT_PSYCHEDELIC, fillRecord<PsychedelicParams>},
    {IMG_EFFECT_REMOVE_NOISE, fillRecord<RemoveNoiseParams>},
    {IMG_EFFECT_MEDIAN, fillRecord<MedianParams>},
    {IMG_EFFECT_DUST_SCRATCH, fillRecord<DustScratchParams>},
    {IMG_EFFECT_PIXELATE, fillRecord<PixelateParams>},
    {IMG_EFFECT_ADD_NOISE, fillRecord<AddNoiseParams>},
    {IMG_EFFECT_GAUSSIAN_BLUR, fillRecord<GaussianBlurParams>},
    {IMG_EFFECT_GAUSSIAN_BLUR_LENS, fillRecord<GaussianBlurLensParams>},
    {IMG_EFFECT_UNSHARP_MASK, fillRecord<UnsharpMaskParams>},
    {IMG_EFFECT_SCATTER, fillRecord<ScatterParams>},
    {IMG_EFFECT_SCAN_AUTO_CROP, fillRecord<ScanAutoCropParams>},
    {IMG_EFFECT_SCAN_BACKGROUND, fillRecord<ScanBackgroundParams>},
    {IMG_EFFECT_SCAN_DESKEW, fillRecord<ScanDeskewParams>},
    {IMG_EFFECT_SCAN_NOISE, fillRecord<ScanNoiseParams>},
    {IMG_EFFECT_CHAIN, fillChain},
};

int anyEffectNumber(Input& in) {
  // Mostly a number from the table; one time in 32 any integer, which need not be an effect at
  // all.
  return in.oneIn(32) ? in.number() : kNumbered[in.byte() % std::size(kNumbered)].number;
}

void* anyRecord(Input& in, int number) {
  // Null stands for a missing record, either by choice or because the number has none. It is
  // passed on as it is, and filling is skipped.
  void* record = in.oneIn(32) ? nullptr : IMGCreateEffectParams(number);
  if (record) std::ranges::find(kNumbered, number, &Numbered::number)->fill(in, record);
  return record;
}

void fillChain(Input& in, void* record) {
  auto& chain = *static_cast<IMG_MULTIEFFECT_PARAMS*>(record);
  for (int steps = in.between(0, 4); steps > 0; --steps) {
    // The nine listed effects make up most steps. The rare other step can be any effect, even a
    // chain, and then anyRecord() comes back here to fill the nested one.
    const int number = in.oneIn(16) ? anyEffectNumber(in)
                                    : in.oneOf({IMG_EFFECT_HSL_EXTENDED, IMG_EFFECT_BCI, IMG_EFFECT_USER_KERNEL,
                                                IMG_EFFECT_JAGGY_DESPECKLE, IMG_EFFECT_SMOOTH, IMG_EFFECT_SOFTEN,
                                                IMG_EFFECT_ADD_NOISE, IMG_EFFECT_REMOVE_NOISE, IMG_EFFECT_SHARPEN});
    // Nothing here deletes the record: it is handed to the chain and goes when the chain does.
    IMGMultiEffectAddEffect(&chain, number, anyRecord(in, number));
  }
  // Removes the first or the last step, which are the same one in a chain of one. The chain may
  // also be empty at this point.
  if (in.oneIn(8)) IMGMultiEffectDeleteEffect(&chain, in.oneIn(2) ? chain.head : IMGMultiEffectGetLastEffect(&chain));
  // Done last, so that these values stay as drawn and need not agree with the number of steps.
  if (in.oneIn(4)) fillEach(in, chain.skip, chain.lastFromSource);
}

void chain(Input& in) {
  IMG_MULTIEFFECT_PARAMS list, copy;
  fillChain(in, &list);
  IMGMultiEffectDuplicate(&copy, &list);
  // The original's steps go before the copy is run. If the copy still shared any of them, the run
  // would touch freed memory and the sanitizers would report it.
  IMGMultiEffectDeleteAllEffects(&list);
  run(in, IMGMultiEffectPrep(anyTypeNumber(in), copy.head, copy.skip, nullptr, list.lastFromSource, 0));
}

void byNumber(Input& in) {
  const int number = anyEffectNumber(in);
  // Conversion to a palette is the one effect here whose destination usually has another type than
  // its source.
  Stage stage(in, in.imageType(), number == IMG_EFFECT_CONVERT_TO_PALETTED ? R_IMG_PALETTED : 0u);
  void* record = anyRecord(in, number);
  // Returns the address of its argument, so it may only be given things that outlive the call
  // below, as the members of `run` do, and no temporaries.
  const auto orNull = [&](const auto& value) { return in.oneIn(3) ? nullptr : &value; };
  const EFFECT_DATA& run = stage.run;
  // Zero can also mean that the progress callback cancelled the effect half way, so wasCancelled()
  // has to be asked before the destination is expected to be untouched.
  const int done = IMGDoEffect(number, record, run.srcImage, orNull(run.srcRect), orNull(run.srcBounds), run.dstImage,
                               orNull(run.dstRect), stage.progress, orNull(run.color), context);
  // The answer does not tell a refusal from a failure, which only a paletted source can bring about half way.
  stage.checkAfterwards(!done && !stage.wasCancelled() && RIPGetImageType(run.srcImage) != R_IMG_PALETTED);
  // The record is still ours after the effect has run, and the number tells which type is to be
  // deleted.
  IMGDeleteEffectParams(number, record);
}

// ---- Helpers --------------------------------------------------------------------------------------------------------

template <auto Function, size_t Length = 1>
void helper(Input& in) {
  // The result is dropped; a fault shows only through the sanitizers.
  callWithAny<Length>(in, Function);
}

// A real picture's histogram, with a few counts that no picture has.
const int32_t* anyHistogram(Input& in) {
  constexpr int kBins = 5 * 256;
  int32_t* counts = in.allocate<int32_t>(kBins);
  // The temporary image lives until the end of this statement, long enough for the counting.
  if (!in.oneIn(4)) RIPHistogram(anyPlainImage(in, in.imageType(), anySize(in)).get(), nullptr, counts);
  for (int runs = in.between(0, 3); runs > 0; --runs) {
    const int first = in.between(0, kBins - 1);
    // The run is cut at the end of the array: from bin 1200, a length of 256 fills only the 80
    // bins up to 1279. The full length from bin 0 replaces the whole histogram by one value.
    std::fill_n(counts + first, std::min(in.oneOf({1, 2, 256, kBins}), kBins - first), in.number());
  }
  return in.oneIn(64) ? nullptr : counts;
}

template <auto Builder>
void tableFromHistogram(Input& in) {
  // The histogram and the output table are allocated here in sizes of their own, apart from the
  // length of 5 that goes for the arrays callWithAny() makes.
  callWithAny<5>(in, Builder, anyTypeNumber(in), anyHistogram(in), in.allocate<uint8_t>(IMG_TONE_TABLE_SIZE));
}

void sampleTargetTable(Input& in) { callWithAny<IMG_TONE_TABLE_SIZE>(in, BuildXlateSampleTarget, anyTypeNumber(in)); }

void drawMask(Input& in) {
  // The mask is the destination, so the stage's checks also cover a helper that is not run through
  // IMGDoImageEx(). No progress is passed on, so it cannot be cancelled.
  const Stage stage(in, in.imageType(), R_IMG_MASK);
  const EFFECT_DATA& run = stage.run;
  const tagPOINT origin = anyOffset(in);
  const int result = callWithAny(in, IMGReplaceColorsDrawMask, run.dstImage, &origin, run.srcImage, &run.srcRect);
  stage.checkAfterwards(result == IMG_ERR_UNSUPPORTED);
}

void getPalette(Input& in) {
  const Stage stage(in, in.imageType());
  auto* params = arrayOrNull<IMG_CONVERTTOPALETTED_PARAMS>(in);
  RIPDestroyPalette(IMGGetPalette(stage.run.srcImage, params, context, stage.progress));
  // Finding a palette writes to no image, so both must be unchanged whatever the outcome, just as
  // after a refusal.
  stage.checkAfterwards(true);
}

template <IMGWIREFRAMEPOINTPROC Point, class State>
void wireframe(Input& in) {
  // One state serves all the calls below, so a point can meet what earlier points stored there.
  // The functions share one signature, so the compiler does not notice a wrong pair: `kCalls` must
  // name each function with its own state type.
  State* state = arrayOrNull<State>(in);
  const tagPOINT size = anySize(in);
  tagRECT bounds = anyRect(in, tagRECT::at(0, 0, size.x, size.y));
  for (int points = in.between(0, 3); points > 0; --points) {
    double x = in.real<double>(), y = in.real<double>();
    Point(in.number(), in.number(), &x, &y, &bounds, nullptr, nullptr, state);
  }
  // A call without coordinates. It follows zero to three points, so it meets both a fresh and a
  // used state.
  Point(0, 0, nullptr, nullptr, &bounds, nullptr, nullptr, state);

  // The width may be 0, so the preview also has to cope with whatever comes of a bitmap without
  // columns.
  const zeb::Handle<DrawingObject, DeleteObject> bitmap(CreateMemoryBitmap(in.between(0, 16), in.between(1, 16)));
  IMGWireframePreview(bitmap.get(), nullptr, &bounds, nullptr, arrayOrNull<tagPOINT>(in), in.number(), in.number(),
                      in.real<double>(), reinterpret_cast<void*>(Point), state);
}

void splineSlopes(Input& in) {
  const int count = std::min(in.number(), 20);
  // Three arrays of the same length, any of which may be null. As in lighting(), a negative count
  // is passed on unchanged and the arrays are then empty.
  const auto values = [&] { return arrayOrNull<float>(in, std::max(count, 0)); };
  IMGWarpComputeDerivatives(values(), values(), values(), count);
}

// ---- All of them ----------------------------------------------------------------------------------------------------

constexpr void (*kCalls[])(Input&) = {
    // tone.h
    prep<IMGAdjustBCIPrep>,
    prep<IMGAdjustCBalancePrep>,
    prep<IMGPosterizePrep>,
    prep<IMGBitPlanesPrep>,
    prep<IMGGammaPrep>,
    prep<IMGSolarizePrep>,
    prep<IMGInvertPrep>,
    prep<IMGToneMapPrep, IMG_TONE_TABLE_SIZE>,
    prep<IMGEqualizePrep, IMG_TONE_TABLE_SIZE>,
    prep<IMGHistEqualizePrep, IMG_TONE_TABLE_SIZE>,
    prep<IMGThresholdPrep>,
    prep<IMGLocalHistPrep>,
    prep<IMGExposurePrep>,
    prep<IMGGradientMapLensPrep>,
    // color.h
    prep<IMGAdjustHSLPrep>,
    prep<IMGDesaturatePrep>,
    prep<IMGAdjustHSLExPrep, 8>,
    prep<IMGSelectiveColorPrep, 9>,
    prep<IMGReplaceColorsPrep>,
    prep<IMGBWLensPrep>,
    prep<IMGChannelMixerPrep>,
    prep<IMGPhotoFilterPrep>,
    prep<IMGVibrancePrep>,
    // paletted.h
    convertToPaletted,
    // filters.h
    prep<IMGKrnUserDefinedPrep, 25>,
    prep<IMGKrnUserDefinedLevelPrep, 25>,
    prep<IMGKrnJaggyDespecklePrep>,
    prep<IMGKrnSharpenPrep>,
    prep<IMGKrnDiffusePrep>,
    prep<IMGCnvSmoothPrep>,
    prep<IMGCnvSoftenPrep>,
    prep<IMGCnvDirectionalSmoothPrep>,
    prep<IMGCnvDirectionalSharpenPrep>,
    prep<IMGCnvAdaptiveUnsharpPrep>,
    prep<IMGCnvPsychedelicPrep>,
    prep<IMGCnvRemoveNoisePrep>,
    prep<IMGCnvEdgeDetectPrep>,
    prep<IMGCnvFindEdgesPrep>,
    prep<IMGCnvContourPrep>,
    prep<IMGEmbossPrep>,
    prep<IMGKrnMaximumPrep>,
    prep<IMGKrnMinimumPrep>,
    prep<IMGKrnMedianPrep>,
    prep<IMGKrnDustScratchPrep>,
    prep<IMGFFTPrep>,
    prep<IMGPixelatePrep>,
    prep<IMGAddNoisePrep>,
    // blur.h
    prep<IMGKrnGaussianBlurPrep>,
    gaussianIntoRecord,
    prep<IMGKrnGaussianBlurLensPrep>,
    prep<IMGKrnLowPassPrep>,
    prep<IMGKrnHighPassPrep>,
    prep<IMGKrnUnsharpMaskPrep>,
    prep<IMGMotionBlurAnglePrep>,
    radialBlur,
    // distort.h
    prep<IMGPinchPrep>,
    prep<IMGSwirlPrep>,
    prep<IMGRipplePrep>,
    prep<IMGZigzagPrep>,
    mapObject,
    prep<IMGScatterPrep>,
    // lighting.h
    lighting,
    // scan.h
    prep<IMGScanBkgndPrep>,
    prep<IMGScanNoisePrep>,
    prep<IMGScanMoirePrep>,
    prep<IMGDeinterlacePrep>,
    prep<IMGRemoveMoirePrep>,
    prep<IMGScanAutoCropPrep>,
    prep<IMGScanDeskewPrep>,
    // chain.h
    chain,
    // Helpers
    tableFromHistogram<IMGBuildXlateEqualize>,
    tableFromHistogram<IMGBuildXlateAutoEqualize>,
    tableFromHistogram<IMGBuildXlateHistEqualize>,
    sampleTargetTable,
    helper<RGB2HLS>,
    helper<HLS2RGB>,
    helper<IMGMakeHLSAdjustments>,
    helper<IMGCalculateHLSAdjustments>,
    drawMask,
    getPalette,
    wireframe<IMGPinchWireframePoint, PINCHWIREFRAME>,
    wireframe<IMGSwirlWireframePoint, SWIRLWIREFRAME>,
    wireframe<IMGRippleWireframePoint, RIPPLEWIREFRAME>,
    wireframe<IMGZigzagWireframePoint, ZIGZAGWIREFRAME>,
    wireframe<IMGMapObjectWireframePoint, MAPOBJECTWIREFRAME>,
    splineSlopes,
    helper<LFXGetScaleFactorOther>,
    helper<CalcSourceDirVector, 3>,
    helper<GetScanLineEndpoints>,
    helper<IMGComputeAmbientBrightness>,
};

}  // namespace
}  // namespace fuzz

// The values of the first byte that are left over, about a quarter, go to the effect numbers.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace fuzz;
  // At least one value of `row` must be left over, or byNumber() would never be called.
  static_assert(std::size(kCalls) < 128);
  Input in({data, size});
  // Two byte values lead to each row: 3 and 131 both pick row 3. The position in `kCalls` is thus
  // part of the input format, and a row inserted in the middle makes saved inputs call something
  // else.
  const size_t row = in.byte() % 128;
  (row < std::size(kCalls) ? kCalls[row] : byNumber)(in);
  return 0;
}

// Supplied by libFuzzer: its own mutation, which a custom mutator may call.
extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

// Small changes keep to a few rows and their neighbourhoods, so every other input starts afresh.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
  // All randomness comes from the seed, so the same seed and data give the same mutation.
  std::mt19937 random(seed);
  if (random() % 2 == 0) return LLVMFuzzerMutate(data, size, maxSize);
  // The old input is dropped altogether, its length included. The buffer holds `maxSize` bytes, so
  // a limit below 256 shortens the new input.
  size = std::min<size_t>(maxSize, 256);
  std::generate_n(data, size, [&] { return static_cast<uint8_t>(random()); });
  return size;
}

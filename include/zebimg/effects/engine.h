// Prepared effects, and running them.
#pragma once

#include <zebplatform/color.h>
#include <zebplatform/export.h>
#include <zebplatform/raster.h>
#include <zebplatform/tasks.h>

#include <cstddef>
#include <cstdint>
#include <vector>

/// What a run answers.
enum IMG_RESULT : int {
  IMG_OK = 0,
  IMG_CANCELLED = 1,             ///< The progress callback answered 0.
  IMG_ERR_MEMORY = -108,         ///< Memory ran out: no image, tile or buffer could be had.
  IMG_ERR_FAILED = -9987,        ///< A colour conversion or one band of the run failed.
  IMG_ERR_UNSUPPORTED = -30100,  ///< The effect cannot do what was asked; the destination is untouched.
  IMG_ERR_IMAGE_TYPE = -30101,   ///< Replace colours' own code for an image type that it does not serve.
};

/// How a host follows a run, and stops it.
struct IMGPROGRESS {
  /// Called on the thread that started the run with a share that never decreases; answers 0 to stop. Null: no reports.
  MTPROGRESSPROC callback;
  uint64_t userData;  ///< Handed back to the callback.
  uint32_t ticks;     ///< About how many reports are wanted; each tile brings at least one.
};

/// One run's images, rectangles and colour. Start with `IMGInitEffectData`.
struct EFFECT_DATA {
  _RIMAGE* srcImage;
  tagRECT srcRect;    ///< The source area that is paired with `dstRect`; it must lie inside the source image.
  tagRECT srcBounds;  ///< The part of the source that may be read, and the frame of the distortions.
  /// The valid source pixels, for the effects that say so. Keep it inside `srcBounds`; left unset, it equals them.
  tagRECT srcRegion;
  _RIMAGE* dstImage;    ///< May be the source: the result is that of a run from an untouched copy.
  tagRECT dstRect;      ///< What lies outside the destination image is left out.
  CLR_COLORSPEC color;  ///< The fill colour of the effects that use one.
  ColorSystem::ColorContext colorContext;
};

/// The base of every object in which a prepared effect keeps its parameters.
class ZEB_API EFFECTPARAMS {
 public:
  virtual ~EFFECTPARAMS();
};

/// Parameters that are one table or record.
class ZEB_API CUSTOM_EFFECTPARAMS : public EFFECTPARAMS {
 public:
  virtual void* GetTable() = 0;
};

/// Refers to data of the caller's, which must outlive it.
class ZEB_API STATIC_CUSTOM_EFFECTPARAMS : public CUSTOM_EFFECTPARAMS {
 public:
  explicit STATIC_CUSTOM_EFFECTPARAMS(void* data) : data_(data) {}
  void* GetTable() override;

 private:
  void* data_;
};

/// Owns a zero-filled buffer. The table of an empty one is null.
class ZEB_API BUFFER_CUSTOM_EFFECTPARAMS : public CUSTOM_EFFECTPARAMS {
 public:
  explicit BUFFER_CUSTOM_EFFECTPARAMS(size_t size) : bytes_(size) {}
  void* GetTable() override;

 private:
  std::vector<uint8_t> bytes_;
};

struct IMGMAPPARAMS;

/// A row worker computes one tile group, `band->dstRect`, from the source block `band->srcRect`, which holds the group.
/// Both are in source coordinates, both pointers are at their bottom-left pixels, and the band's images are null.
/// It may run on several threads at once, and never writes the source.
using IMGROWPROC = int (*)(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, EFFECT_DATA* band,
                           IMGPROGRESS* progress, IMGMAPPARAMS* effect);
/// The same with the alpha of the group and of the block; taken when both images have alpha images.
using IMGROWALPHAPROC = int (*)(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, uint8_t* dstAlpha,
                                int dstAlphaStride, const uint8_t* srcAlpha, int srcAlphaStride, EFFECT_DATA* band,
                                IMGPROGRESS* progress, IMGMAPPARAMS* effect);
/// A whole-image function does all the work itself: on the calling thread, or, for an effect that may be split, once
/// for each band with the band's rectangles, on the task runner.
using IMGIMAGEPROC = int (*)(EFFECT_DATA* run, IMGMAPPARAMS* effect, IMGPROGRESS* progress);
/// Names the source block that a row worker needs for the rectangle `wanted`.
using IMGSRCRECTPROC = void (*)(const tagRECT* wanted, const tagRECT* bounds, tagRECT* block, IMGMAPPARAMS* effect);

/// What `IMGMAPPARAMS::effectParams` is.
enum IMG_PARAM_FAMILY : uint32_t { IMG_PARAMS_OTHER = 0, IMG_PARAMS_KERNEL = 1, IMG_PARAMS_3X3 = 2 };

/// A prepared effect. It can be run any number of times, one run at a time. A host may put workers of its own into the
/// slots after the Prep: the record then runs as one that the host put together, with nothing of what the Prep knew
/// about the workers that it replaced.
struct ZEB_API IMGMAPPARAMS {
  IMGMAPPARAMS() = default;
  /// The copy that one band works on: it shares all parts, owns none, and has no scratch buffers yet.
  IMGMAPPARAMS(const IMGMAPPARAMS& shared);
  virtual ~IMGMAPPARAMS();

  uint32_t kind = 0;  ///< An `IMG_EFFECT`; `IMG_EFFECT_NONE` for most colour effects.
  uint32_t paramFamily = IMG_PARAMS_OTHER;
  uint32_t imageType = 0;       ///< The type it was prepared for.
  int32_t planes = 0;           ///< Samples per pixel.
  int32_t effectWords[8] = {};  ///< The effect's own parameters.
  CLR_COLORSPEC color1;
  CLR_COLORSPEC color2;
  EFFECTPARAMS* effectParams = nullptr;  ///< Owned.
  void* table1 = nullptr;                ///< The tables are owned, and released with `free`.
  void* table2 = nullptr;
  void* table3 = nullptr;
  uint32_t auxFlag = 0;
  uint32_t inPlace = 0;         ///< Whether the latest run's source was its destination.
  uint8_t* srcBlock = nullptr;  ///< A band's scratch buffers for the source block and its alpha, and their capacities.
  uint8_t* srcAlphaBlock = nullptr;
  int32_t srcBlockSize = 0;
  int32_t srcAlphaBlockSize = 0;
  tagRECT lastSrcRect = {};  ///< The block last fetched into `srcBlock`.
  _RIMAGE* ownedImage = nullptr;
  uint32_t isChain = 0;
  IMGROWPROC rowProc = nullptr;
  IMGROWALPHAPROC rowAlphaProc = nullptr;
  IMGIMAGEPROC imageProc = nullptr;
  IMGIMAGEPROC imageAlphaProc = nullptr;  ///< Taken first when the source has an alpha image.
  IMGSRCRECTPROC srcRectProc = nullptr;
  bool ownsResources = true;

 private:
  IMGMAPPARAMS& operator=(const IMGMAPPARAMS&) = default;
};

/// A prepared record without workers, as every Prep starts from; null when memory runs out.
ZEB_API IMGMAPPARAMS* IMGCreateMapParams(unsigned kind, unsigned imageType);

/// Deletes a prepared record with all that it owns. Null is ignored.
ZEB_API void IMGDeleteParams(IMGMAPPARAMS* effect);

/// Resets a run record: no images, empty rectangles, and the given colour and context. When `image` (may be null) is
/// paletted, the colour becomes the index of its nearest entry.
ZEB_API void IMGInitEffectData(EFFECT_DATA* run, CLR_COLORSPEC color, const ColorSystem::ColorContext& context,
                               _RIMAGE* image);

/// Runs a prepared effect and answers an `IMG_RESULT`. `progress` may be null; neither it nor `run` is written.
///
/// The destination rectangle is cut into bands that run on all processors, unless the effect's header says that it
/// stays on the calling thread. The bytes do not depend on that, apart from those of add noise and scatter. With alpha
/// on both images, row workers compute only the pixels under the destination's alpha image; a whole-image function may
/// write its whole rectangle (the large gaussian does).
///
/// `IMG_ERR_UNSUPPORTED`, with nothing written, answers a destination whose pixels have another size, a source area
/// that leaves the source image or, for a row worker that reads neighbours, `srcBounds`, and a record without the row
/// worker that the run needs, on any processor count: an effect without an alpha form is refused when both images have
/// alpha and the destination's alpha covers some of the rectangle. The refusals that an effect's header promises for a
/// run are answered alike on any processor count too, as long as the slots hold the workers that its Prep put in.
///
/// Kept for compatibility:
/// - A source of another type than the prepared one gives `IMG_OK` and changes nothing. (A mask passes for grey.)
/// - A paletted image's index bytes are processed as if they were grey levels; `IMGApply` is the way to its palette.
ZEB_API int IMGDoImageEx(EFFECT_DATA* run, IMGMAPPARAMS* effect, IMGPROGRESS* progress);

/// The source-rectangle callback of effects that read only the pixel itself. With a null argument it does nothing;
/// so does `IMGSourceRectWithMargin`.
ZEB_API void IMGSourceRectIdentity(const tagRECT* wanted, const tagRECT* bounds, tagRECT* block, IMGMAPPARAMS* effect);

/// The effect word that holds the margin of `IMGSourceRectWithMargin`.
inline constexpr int IMG_MARGIN_WORD = 5;

/// The source-rectangle callback that grows the rectangle by the margin and cuts it to the bounds.
ZEB_API void IMGSourceRectWithMargin(const tagRECT* wanted, const tagRECT* bounds, tagRECT* block,
                                     IMGMAPPARAMS* effect);

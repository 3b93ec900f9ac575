// One sample call of each effect. The gallery, the benchmark and the tests of the engine's guarantees all read this
// list, so one row enrols a new effect in all three.
#pragma once

#include <zebimg/effects.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace catalog {

/// Own what the library makes, as a host's code would.
struct DestroyImage {
  void operator()(_RIMAGE* image) const { RIPDestroyImage(image); }
};
struct DeleteEffect {
  void operator()(IMGMAPPARAMS* effect) const { IMGDeleteParams(effect); }
};
using Image = std::unique_ptr<_RIMAGE, DestroyImage>;
using Effect = std::unique_ptr<IMGMAPPARAMS, DeleteEffect>;
using Types = std::vector<R_IMG_ENUM>;

inline const Types kByteTypes{R_IMG_RGB, R_IMG_CMYK, R_IMG_GRAY, R_IMG_PALETTED, R_IMG_LAB, R_IMG_MASK};
inline const Types kByteAndWordTypes{R_IMG_RGB, R_IMG_CMYK, R_IMG_GRAY,  R_IMG_PALETTED,
                                     R_IMG_LAB, R_IMG_MASK, R_IMG_RGB48, R_IMG_GRAY16};
inline const Types kAllTypes{R_IMG_RGB,  R_IMG_CMYK,  R_IMG_GRAY,   R_IMG_PALETTED, R_IMG_LAB,
                             R_IMG_MASK, R_IMG_RGB48, R_IMG_GRAY16, R_IMG_BW};

/// What a sample call is made for. It must outlive the prepared effect.
class Call {
 public:
  explicit Call(_RIMAGE* image)
      : source(image), type(RIPGetImageType(image)), width(RIPGetWidth(image)), height(RIPGetHeight(image)) {}

  /// Keeps an argument that the effect holds by reference.
  template <class T>
  T& keep(T value) {
    return *static_cast<T*>(kept_.emplace_back(std::make_shared<T>(std::move(value))).get());
  }

  _RIMAGE* const source;
  const R_IMG_ENUM type;
  const int width;
  const int height;
  ColorSystem::ColorContext context;

 private:
  std::vector<std::shared_ptr<void>> kept_;
};

/// What an effect does when both images have alpha.
enum class Alpha { kFails, kLeftAlone, kProcessed };

/// Ways in which an effect differs from most.
enum Quirk : unsigned {
  kTransformsDestination = 1 << 0,  ///< It never reads the source.
  kOwnsDestination = 1 << 1,        ///< It writes the whole destination, whatever the rectangle.
  kOnlyMeasures = 1 << 2,           ///< It writes no pixel, and answers 1 for a find.
  kRandom = 1 << 3,                 ///< Its bytes depend on the split into bands.
  kCannotBeCancelled = 1 << 4,
  kIgnoresOtherTypes = 1 << 5,  ///< It answers `IMG_OK`, and changes nothing, on a type that it does not serve.
  kMakesPaletted = 1 << 6,      ///< Its destination is a paletted image.
  kEndsWithAlpha = 1 << 7,      ///< The source's alpha rectangle is the picture's edge, unlike a transparent border.
  kDropsAColumn = 1 << 8,       ///< It halves the picture and drops a column, and fails when that leaves nothing.
};

struct Entry {
  bool has(Quirk quirk) const { return (quirks & quirk) != 0; }

  std::string name;  ///< Lower case and underscores; it names files and tests too.
  std::function<IMGMAPPARAMS*(Call&)> prepare;
  Types types = kByteTypes;
  Alpha alpha = Alpha::kFails;
  double budget = 0;  ///< In units of the benchmark; 0 for none.
  unsigned quirks = 0;
  int refusal = IMG_ERR_UNSUPPORTED;  ///< The answer on other types, unless the Prep answers null for them.
  /// The picture to show and time it on, if not the photograph.
  Image (*picture)(int width, int height) = nullptr;
  int benchShrink = 1;  ///< A slow effect is timed on a picture with sides this many times shorter.
  /// Draws the grid that previews a distortion; false when that fails.
  std::function<bool(Call&, HBITMAP)> wireframe;
};

struct Family {
  std::string title;
  std::vector<Entry> entries;
};

Family toneFamily();
Family colorFamily();
Family filterFamily();
Family blurFamily();
Family distortFamily();
Family lightingFamily();
Family scanFamily();
Family chainFamily();

const std::vector<Family>& families();
std::vector<const Entry*> entries();

/// A destination for an entry's effect: a copy of the source, unless the effect makes another type.
Image destinationFor(const Entry& entry, const _RIMAGE* source);

/// A run from the whole of one image to the same rectangle of another, with white for its colour.
EFFECT_DATA wholeRun(_RIMAGE* source, _RIMAGE* destination);

/// Whether a run's result says that the entry's effect did its work.
bool succeeded(const Entry& entry, int result);

}  // namespace catalog

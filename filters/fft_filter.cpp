// A band pass in the frequency domain: the brightness is transformed, weighted with a gaussian ring about the zero
// frequency and transformed back. All of it is in single precision, in an order that the result depends on. Every
// stage is a set of independent lines, rows or values, so the processors share each one out without changing a bit.

#include <zebimg/effects/filters.h>
#include <zebplatform/support/hot_loop.h>
#include <zebplatform/support/pages.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <memory>
#include <numeric>
#include <vector>

#include "engine/destination_walk.h"
#include "engine/prepared.h"
#include "engine/routines.h"
#include "engine/steps_at_once.h"
#include "filters/fft.h"

namespace zeb {
namespace {

struct FFTPARAMS final : EFFECTPARAMS {
  FFTPARAMS(int radius, int sharpness) : ringRadius(radius), ringSharpness(sharpness) {}

  int32_t ringRadius;
  int32_t ringSharpness;
};

// Calls `work(y)` for each row from `first` to `last`, on all processors, without reports.
template <class Work>
void alongRows(int first, int last, Work&& work) {
  require(forEachStepAtOnce(first, last, nullptr, [&](int from, int to, IMGPROGRESS*) {
            for (int y = from; y <= to; ++y) work(y);
            return IMG_OK;
          }) == IMG_OK);
}

// A complex number for each pixel of an area, padded with zeros to sides that are powers of two.
class Field {
 public:
  explicit Field(const tagRECT& area)
      : width(area.width()),
        height(area.height()),
        paddedWidth(paddedSide(width)),
        paddedHeight(paddedSide(height)),
        stride_(paddedWidth + kRowGap),
        values_(std::make_unique_for_overwrite<Complex[]>(stride_ * paddedHeight)) {
    hugePages(values_.get(), stride_ * paddedHeight * sizeof(Complex));
    // By all processors, since each then finds its rows' memory nearest to it.
    alongRows(0, paddedHeight - 1, [&](int y) { std::fill_n(row(y), stride_, Complex{}); });
  }

  Complex* row(int y) const { return values_.get() + y * stride_; }
  ComplexLines rows(int count) const { return {row(0), count, stride_, 1}; }
  ComplexLines columns(int count) const { return {row(0), count, 1, stride_}; }

  const int width, height, paddedWidth, paddedHeight;

 private:
  // Rows that lie a power of two apart would all compete for the same few places in the cache.
  static constexpr int kRowGap = 8;

  // Asks for large pages, for a column takes a small page of each row: with them the processor finds its way to far
  // fewer pages, and they are handed out and taken back in far fewer steps. It is only a hint.
  static void hugePages([[maybe_unused]] void* memory, [[maybe_unused]] size_t size) {
#ifdef MADV_HUGEPAGE
    adviseWholePages(memory, size, MADV_HUGEPAGE);
#endif
  }

  static int paddedSide(int side) {
    require(side <= FourierTransform::kMaxLength);
    return static_cast<int>(std::bit_ceil(static_cast<unsigned>(side)));
  }

  std::ptrdiff_t stride_;
  std::unique_ptr<Complex[]> values_;
};

template <int Planes>
float brightnessOf(const uint8_t* pixel) {
  return static_cast<float>(std::accumulate(pixel, pixel + Planes, 0)) / Planes;
}

// Calls `work(pixel, value)` for each pixel of an image's area with the field's value at that pixel, the field lying
// over `place` in the image. Each processor takes a stretch of rows.
template <int Planes, class Work>
void forEachPixel(_RIMAGE* image, const tagRECT& area, const tagRECT& place, RIP_WALK_MODE mode, const Field& field,
                  Work&& work) {
  if (RIPIsRRectEmpty(area)) return;
  require(forEachStepAtOnce(area.bottom, area.top, nullptr, [&](int bottom, int top, IMGPROGRESS*) {
            for (const Block group : TileWalk(image, {area.left, top, area.right, bottom}, mode)) {
              const int width = group.rect.width();
              for (int y = group.rect.bottom; y <= group.rect.top; ++y) {
                uint8_t* pixels = group.row(y).data();
                Complex* values = field.row(y - place.bottom) + (group.rect.left - place.left);
                for (int x = 0; x < width; ++x) work(pixels + x * Planes, values[x]);
              }
            }
            return IMG_OK;
          }) == IMG_OK);
}

// What is done to a batch of lines, `count` of them from `first`, just after their transform, while the processor
// still holds them.
using BatchWork = std::function<void(int first, int count)>;

// Batches of lines go to the processors, each of which transforms them with a transform of its own.
int transformLines(const ComplexLines& lines, int length, FourierTransform::Direction direction, IMGPROGRESS* progress,
                   const BatchWork& after = {}) {
  constexpr int kBatch = FourierTransform::kBatch;
  const int batches = (lines.count + kBatch - 1) / kBatch;
  return forEachStepAtOnce(0, batches - 1, progress, [&](int first, int last, IMGPROGRESS* own) {
    FourierTransform transform(length, direction);
    return forEachStep(first * kBatch, std::min(last * kBatch + kBatch, lines.count) - 1, own, [&](int line) {
      if (line % kBatch != 0) return;
      const int count = std::min(kBatch, lines.count - line);
      transform.IMGFFT1D({&lines.at(line, 0), count, lines.lineStep, lines.pointStep});
      if (after) after(line, count);
    });
  });
}

// The rows and then the columns, as the first two of `jobs`. On the way in the padding's rows are all zero, and on the
// way out its columns are not needed. `afterColumns` sees each batch of columns after its transform.
int transformField(const Field& field, FourierTransform::Direction direction, IMGPROGRESS* progress, int jobs,
                   const BatchWork& afterColumns = {}) {
  const bool isForward = direction == FourierTransform::kForward;
  const ComplexLines rows = field.rows(isForward ? field.height : field.paddedHeight);
  const ComplexLines columns = field.columns(isForward ? field.paddedWidth : field.width);
  ProgressScope scope(progress, jobs);
  if (const int result = transformLines(rows, field.paddedWidth, direction, progress); result != IMG_OK) return result;
  scope.advance();
  return transformLines(columns, field.paddedHeight, direction, progress, afterColumns);
}

class Ring {
 public:
  Ring(const FFTPARAMS& params, const Field& field) {
    const auto halfSide = std::min(field.width, field.height) / 2;
    const auto reach = static_cast<float>(halfSide);
    const float radius = params.ringRadius / 100.0f, sharpness = params.ringSharpness / 100.0f;
    radius_ = radius * reach;
    width_ = reach * 1.4f / ((2 - radius) * 4) * sharpness + (1 - sharpness) * reach * 1.4f;
  }

  float weightAt(int64_t u, int64_t v) const {
    if (width_ == 0) return 0;
    const float offset = std::sqrt(static_cast<float>(u * u + v * v)) - radius_;
    const float exponent = -(offset * offset) * 2 / (width_ * width_);
    return exponent >= -15 ? std::exp(exponent) : 0;
  }

 private:
  float radius_;
  float width_;
};

// The far half of each side holds the negative frequencies, which weigh the same as the positive ones.
int weighSpectrum(const Field& field, const Ring& ring, IMGPROGRESS* progress) {
  return forEachStepAtOnce(0, field.paddedHeight - 1, progress, [&](int first, int last, IMGPROGRESS* own) {
    std::vector<float> weights(field.paddedWidth);
    const auto weighRow = [&](int y) {
      for (Complex* value = field.row(y); const float weight : weights) {
        value->re *= weight;
        value++->im *= weight;
      }
    };
    return forEachStep(first, last, own, [&](int v) {
      const int mirrored = (field.paddedHeight - v) % field.paddedHeight;
      if (mirrored < v) return;
      for (int u = 0; u < field.paddedWidth; ++u) {
        weights[u] = u <= field.paddedWidth / 2 ? ring.weightAt(u, v) : weights[field.paddedWidth - u];
      }
      weighRow(v);
      if (mirrored != v) weighRow(mirrored);
    });
  });
}

// The map from magnitude to brightness.
struct Levels {
  float operator()(float magnitude) const { return (magnitude - black) * gain / divisor; }

  float black = 0;
  float gain = 1;
  float divisor = 1;
};

// The smallest and largest magnitudes of a stretch of lines.
struct Span {
  float low = INFINITY;
  float high = 0;
};

// Leaves the magnitudes of a batch of columns in their real parts.
ZEB_HOT_LOOP Span takeMagnitudes(const Field& field, int first, int count) {
  Span span;
  for (int y = 0; y < field.height; ++y) {
    for (Complex& value : std::span(field.row(y) + first, count)) {
      value.re = std::sqrt(value.re * value.re + value.im * value.im);
      span.low = std::min(span.low, value.re);
      span.high = std::max(span.high, value.re);
    }
  }
  return span;
}

// The levels that stretch the magnitudes of the spans to the full range. A spread of less than one level is no
// more than rounding, and is not blown up so far.
Levels levelsOf(std::span<const Span> spans) {
  const float low = std::ranges::min(spans, {}, &Span::low).low;
  const float high = std::ranges::max(spans, {}, &Span::high).high;
  const float spread = high - low;
  if (spread > 1) return {low, 255, spread};
  return spread > 0 ? Levels{low, high + low, 2 * spread} : Levels{.gain = 0};
}

// Leaves the magnitudes in the real parts of the field's area, and the smallest and largest of each batch of columns
// in `spans`.
int passRing(const Field& field, const Ring& ring, IMGPROGRESS* progress, std::vector<Span>& spans) {
  ProgressScope scope(progress, 5);
  scope.widen(2);
  if (const int result = transformField(field, FourierTransform::kForward, progress, 2); result != IMG_OK)
    return result;
  scope.advance();
  if (const int result = weighSpectrum(field, ring, progress); result != IMG_OK) return result;
  scope.advance();
  scope.widen(2);
  spans.resize((field.width + FourierTransform::kBatch - 1) / FourierTransform::kBatch);
  return transformField(field, FourierTransform::kInverse, progress, 2, [&](int first, int count) {
    spans[first / FourierTransform::kBatch] = takeMagnitudes(field, first, count);
  });
}

template <int Planes>
int filterImage(const EFFECT_DATA& run, const FFTPARAMS& params, IMGPROGRESS* progress) {
  constexpr int kFirstStretchedRadius = 5;
  const Field field(run.srcRect);
  // The source is read before a byte is written, since in place the two rectangles may overlap.
  forEachPixel<Planes>(run.srcImage, run.srcRect, run.srcRect, RIP_WALK_READ, field,
                       [](const uint8_t* pixel, Complex& value) { value.re = brightnessOf<Planes>(pixel); });
  // The field lies over the destination from its rectangle's corner; what sticks out of either is left out.
  const tagRECT place = tagRECT::at(run.dstRect.left, run.dstRect.bottom, field.width, field.height);
  const tagRECT written = RIPIntersectRRect(RIPIntersectRRect(run.dstRect, place), RIPGetImageRect(run.dstImage));
  if (RIPIsRRectEmpty(written)) return IMG_OK;
  const int fromX = run.srcRect.left + (written.left - place.left);
  const int fromY = run.srcRect.bottom + (written.bottom - place.bottom);
  if (!IMGBlitRect(run.dstImage, written, run.srcImage, fromX, fromY, RIP_ROP_COPY)) return IMG_ERR_MEMORY;
  std::vector<Span> spans;
  if (const int result = passRing(field, Ring(params, field), progress, spans); result != IMG_OK) return result;

  const Levels stretch = levelsOf(spans);
  const Levels levels = params.ringRadius >= kFirstStretchedRadius ? stretch : Levels{};
  forEachPixel<Planes>(run.dstImage, written, place, RIP_WALK_WRITE, field, [&](uint8_t* pixel, const Complex& value) {
    const float before = brightnessOf<Planes>(pixel), after = levels(value.re);
    for (int p = 0; p < Planes && before > 0; ++p) pixel[p] = saturate(pixel[p] * after / before);
  });
  return IMG_OK;
}

int IMGFFTFilterImage(EFFECT_DATA* run, IMGMAPPARAMS* effect, IMGPROGRESS* progress) {
  const auto& params = paramsOf<FFTPARAMS>(*effect);
  if (pixelBytesOf(run->dstImage) != effect->planes) return IMG_ERR_UNSUPPORTED;
  return effect->planes == 3 ? filterImage<3>(*run, params, progress) : filterImage<1>(*run, params, progress);
}

}  // namespace
}  // namespace zeb

using namespace zeb;

IMGMAPPARAMS* IMGFFTPrep(unsigned imageType, int ringRadius, int ringSharpness) {
  return prepare(IMG_EFFECT_FFT, imageType, [&](PreparedEffect& effect) {
    effect.refuseUnless(imageType == R_IMG_RGB || imageType == R_IMG_GRAY || imageType == R_IMG_MASK, IMG_ERR_MEMORY);
    effect.makeParams<FFTPARAMS>(std::clamp(ringRadius, 0, 100), std::clamp(ringSharpness, 0, 100));
    effect.imageProc = IMGFFTFilterImage;
    // It reads no bounds, and copies what it needs before it writes.
    effect.traits.reach = Reach::kWholeImages;
  });
}

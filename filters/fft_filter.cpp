// A band pass in the frequency domain: the brightness is transformed, weighted with a gaussian ring about the zero
// frequency and transformed back. All of it is in single precision, in an order that the result depends on. Every
// stage is a set of independent lines, rows or values, so the processors share each one out without changing a bit.
// The field is far larger than the caches, so each pass over it does all it can while a batch of lines is at hand:
// the brightness goes straight into the transform of the rows, the ring weighs the spectrum as the columns leave their
// transform, and the magnitudes are taken as they come back.

#include <zebimg/effects/filters.h>
#include <zebplatform/support/pages.h>
#include <zebplatform/support/vector_paths.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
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

// Calls `work(y)` for each row from `first` to `last`, on all processors, reporting to `progress` (which may be
// null). Answers `IMG_OK` or `IMG_CANCELLED`.
template <class Work>
int alongRows(int first, int last, IMGPROGRESS* progress, Work&& work) {
  return forEachStepAtOnce(first, last, progress,
                           [&](int from, int to, IMGPROGRESS* own) { return forEachStep(from, to, own, work); });
}

// The size of the large pages that the system gives a buffer that asks for them.
constexpr size_t kLargePage = size_t{2} << 20;

// Has the system clear the pages of part `part` of `parts` of the `size` bytes from `memory`, cut where large pages
// begin. The system clears a fresh page for the first thread that writes to it, and another thread that meets it there
// clears one as well, or waits; processors that each take a part of a buffer this way before they write to it do not
// meet. It is only a hint.
void takePages([[maybe_unused]] void* memory, [[maybe_unused]] size_t size, [[maybe_unused]] int part,
               [[maybe_unused]] int parts) {
#ifdef MADV_POPULATE_WRITE
  auto* bytes = static_cast<char*>(memory);
  const size_t skew = reinterpret_cast<uintptr_t>(bytes) % kLargePage;
  const size_t pages = (skew + size + kLargePage - 1) / kLargePage;
  const size_t first = pages * part / parts, end = pages * (part + 1) / parts;
  if (end == first) return;
  const size_t from = std::max(first * kLargePage, skew) - skew, to = std::min(end * kLargePage - skew, size);
  adviseWholePages(bytes + from, to - from, MADV_POPULATE_WRITE);
#endif
}

// A buffer for a run's numbers that starts on a cache line and asks for large pages: each fresh page costs the system
// a step, and a column takes a page of each row. It starts out unwritten. The large pages are only a hint.
template <class Number>
class LargeBuffer {
 public:
  explicit LargeBuffer(size_t size) : memory_(std::make_unique_for_overwrite<Number[]>(size + kLine)) {
    void* start = memory_.get();
    size_t space = (size + kLine) * sizeof(Number);
    data_ = static_cast<Number*>(std::align(kLine * sizeof(Number), size * sizeof(Number), start, space));
#ifdef MADV_HUGEPAGE
    adviseWholePages(data_, size * sizeof(Number), MADV_HUGEPAGE);
#endif
  }

  Number* data() const { return data_; }

  // Takes the pages of part `part` of `parts` of the numbers from `first` to `end` - 1 (`takePages`).
  void takePages(size_t first, size_t end, int part, int parts) const {
    zeb::takePages(data_ + first, (end - first) * sizeof(Number), part, parts);
  }

 private:
  static constexpr size_t kLine = 64 / sizeof(Number);

  std::unique_ptr<Number[]> memory_;
  Number* data_;
};

// A complex number for each pixel of an area, padded to sides that are powers of two. It starts out unwritten: the
// transform of the rows fills the area's rows, and that of the columns takes the rows above them as zero. Its rows
// start on cache lines, so that a batch of columns takes whole lines of each row.
class Field {
 public:
  explicit Field(const tagRECT& area)
      : width(area.width()),
        height(area.height()),
        paddedWidth(paddedSide(width)),
        paddedHeight(paddedSide(height)),
        stride_(paddedWidth + kRowGap),
        values_(stride_ * paddedHeight) {}

  Complex* row(int y) const { return values_.data() + y * stride_; }
  ComplexLines rows(int first, int count) const { return {row(first), count, stride_, 1}; }

  // Takes the pages of part `part` of `parts` of the rows above the area. Those rows are first written by the
  // transform of the columns, in which every batch writes every row, so that the processors would all meet at each
  // fresh page; this lets them take their pages while each works on rows of its own.
  void takeRowsAbove(int part, int parts) const {
    values_.takePages(height * stride_, paddedHeight * stride_, part, parts);
  }

  const int width, height, paddedWidth, paddedHeight;

 private:
  // Rows that lie a power of two apart would all compete for the same few places in the cache.
  static constexpr int kRowGap = 8;

  static int paddedSide(int side) {
    require(side <= FourierTransform::kMaxLength);
    return static_cast<int>(std::bit_ceil(static_cast<unsigned>(side)));
  }

  std::ptrdiff_t stride_;
  LargeBuffer<Complex> values_;
};

using Points = FourierTransform::Points;

template <int Planes>
float brightnessOf(const uint8_t* pixel) {
  return static_cast<float>(std::accumulate(pixel, pixel + Planes, 0)) / Planes;
}

// Batches of lines go to the processors, each of which transforms them with a transform of its own, of one plan:
// `load(transform, first, count)` puts in `count` lines from `first`, and `store(transform, first, count)` takes out
// their transform while the processor still holds it.
// How many batches hold `lines` lines.
int batchesOf(int lines) { return (lines + FourierTransform::kBatch - 1) / FourierTransform::kBatch; }

template <class Load, class Store>
int transformLines(int lines, int length, FourierTransform::Direction direction, IMGPROGRESS* progress, Load&& load,
                   Store&& store) {
  constexpr int kBatch = FourierTransform::kBatch;
  const int batches = batchesOf(lines);
  const FourierTransform::Plan plan(length, direction);
  return forEachStepAtOnce(0, batches - 1, progress, [&](int first, int last, IMGPROGRESS* own) {
    FourierTransform transform(plan);
    return forEachStep(first * kBatch, std::min(last * kBatch + kBatch, lines) - 1, own, [&](int line) {
      if (line % kBatch != 0) return;
      const int count = std::min(kBatch, lines - line);
      load(transform, line, count);
      transform.IMGFFT1D();
      store(transform, line, count);
    });
  });
}

template <int Planes>
ZEB_HOT_LOOP void meansOf(const uint8_t* pixels, int width, float* means) {
  for (int x = 0; x < width; ++x) means[x] = brightnessOf<Planes>(pixels + x * Planes);
}

// Means of a batch of rows of a tile group, side by side.
using Means = float[FourierTransform::kBatch][RIP_TILE_SIDE];

// Puts points `first` to `first + width - 1` of each line of a full batch from `means`, a block of eight lines by
// eight points at a time, turned in registers.
ZEB_HOT_LOOP void loadMeans(FourierTransform& transform, const Means& means, int first, int width) {
  constexpr int kWidth = Points::kWidth;
  for (int x = 0; x < width; x += kWidth) {
    for (int v = 0; v < Points::kVectors; ++v) {
      Points::Lanes block[kWidth];
      for (int line = 0; line < kWidth; ++line)
        std::memcpy(&block[line], &means[v * kWidth + line][x], sizeof block[line]);
      Points::transpose(block);
      for (int k = 0; k < kWidth; ++k) {
        Points& points = transform.input(first + x + k);
        points.re[v] = block[k];
        points.im[v] = Points::Lanes{};
      }
    }
  }
}

// The brightness of `count` rows of the source area from `first`, as lines padded with zeros. A tile group's rows
// are worked out side by side first, and then turned into the batch's points. A batch that crosses a border between
// rows of tiles takes its lines from two groups in each column of tiles, and the means of the one are gone by the time
// of the other, so only a group that holds every line of a full batch is turned a block at a time.
template <int Planes>
void loadBrightness(FourierTransform& transform, _RIMAGE* image, const tagRECT& area, const Field& field, int first,
                    int count) {
  Means means;
  const int bottom = area.bottom + first;
  for (const Block group : TileWalk(image, {area.left, bottom + count - 1, area.right, bottom}, RIP_WALK_READ)) {
    const int width = group.rect.width(), start = group.rect.left - area.left;
    const int low = group.rect.bottom - bottom, high = group.rect.top - bottom;
    require(width <= RIP_TILE_SIDE);
    for (int y = group.rect.bottom; y <= group.rect.top; ++y)
      meansOf<Planes>(group.row(y).data(), width, means[y - bottom]);
    const bool whole = low == 0 && high == FourierTransform::kBatch - 1;
    const int blocks = whole ? width / Points::kWidth * Points::kWidth : 0;
    loadMeans(transform, means, start, blocks);
    for (int x = blocks; x < width; ++x) {
      Points& points = transform.input(start + x);
      for (int line = low; line <= high; ++line) points.set(line, {means[line][x], 0});
    }
  }
  for (int x = field.width; x < field.paddedWidth; ++x) transform.input(x) = {};
}

// How far ahead a column's points are fetched.
constexpr int kRowsAhead = 16;

// Up to a batch of columns from `first`, whose points above the area are zero.
ZEB_HOT_LOOP void loadColumns(FourierTransform& transform, const Field& field, int rows, int first, int count) {
  for (int y = 0; y < rows; ++y) {
    if (y + kRowsAhead < rows) prefetch(field.row(y + kRowsAhead) + first, count);
    transform.input(y).load(field.row(y) + first, count);
  }
  for (int y = rows; y < field.paddedHeight; ++y) transform.input(y) = {};
}

// The exponents of the gaussian ring at the frequencies (u, v) of a row, for u from `from` to `to` - 1. The distance
// from the zero frequency is exact in double precision, and rounded to single precision once.
ZEB_HOT_LOOP void exponentsOf(float* row, std::ptrdiff_t from, std::ptrdiff_t to, double v, float radius,
                              float ringWidth) {
  for (std::ptrdiff_t u = from; u < to; ++u) {
    const float offset = std::sqrt(static_cast<float>(static_cast<double>(u) * u + v * v)) - radius;
    row[u] = -(offset * offset) * 2 / (ringWidth * ringWidth);
  }
}

// The gaussian ring's weight for each frequency of the near quarter of the spectrum. The far half of each side holds
// the negative frequencies, which weigh the same as the positive ones.
class RingWeights {
 public:
  RingWeights(const FFTPARAMS& params, const Field& field)
      : width_(field.paddedWidth / 2 + 1), rows_(field.paddedHeight / 2 + 1), weights_(width_ * rows_) {
    const auto halfSide = std::min(field.width, field.height) / 2;
    const auto reach = static_cast<float>(halfSide);
    const float radius = params.ringRadius / 100.0f, sharpness = params.ringSharpness / 100.0f;
    radius_ = radius * reach;
    ringWidth_ = reach * 1.4f / ((2 - radius) * 4) * sharpness + (1 - sharpness) * reach * 1.4f;
  }

  // Works out the weights on all processors. Answers `IMG_OK` or `IMG_CANCELLED`.
  int fill(IMGPROGRESS* progress) {
    // The processors start on rows that lie together, so each takes pages of its own first (`takePages`).
    const size_t size = width_ * rows_;
    const int parts = static_cast<int>(size * sizeof(float) / kLargePage) + 2;
    require(alongRows(0, parts - 1, nullptr, [&](int part) { weights_.takePages(0, size, part, parts); }) == IMG_OK);
    if (const int result = alongRows(0, rows_ - 1, progress, [&](int v) { fillFromDiagonal(v); }); result != IMG_OK)
      return result;
    // Square `square` copies `square` + 1 squares across, so the longest are handed out first, and the short ones fill
    // in at the end.
    const int squares = (diagonal() + kSquare - 1) / kSquare;
    return alongRows(0, squares - 1, nullptr, [&](int step) { mirror(squares - 1 - step); });
  }

  int rows() const { return rows_; }

  // The weights of the points of a batch of columns from `first`, at the frequency of each row.
  class Columns {
   public:
    Columns(const RingWeights& weights, const Field& field, int first) : ring_(weights), height_(field.paddedHeight) {
      for (int line = 0; line < FourierTransform::kBatch; ++line) {
        const int u = std::min(first + line, field.paddedWidth - 1);
        near_[line] = u < weights.width_ ? u : field.paddedWidth - u;
      }
    }

    void weigh(Points& points, int v) const {
      const float* row = ring_.weights_.data() + ring_.width_ * std::min(v, height_ - v);
      for (int vector = 0; vector < Points::kVectors; ++vector) {
        Points::Lanes lanes;
        for (int lane = 0; lane < Points::kWidth; ++lane) lanes[lane] = row[near_[vector * Points::kWidth + lane]];
        points.re[vector] *= lanes;
        points.im[vector] *= lanes;
      }
    }

   private:
    const RingWeights& ring_;
    int height_;
    int near_[FourierTransform::kBatch];
  };

 private:
  // The weight at (u, v) is the weight at (v, u), so where the quarter holds both only the one with u >= v is worked
  // out, and then copied across the diagonal a square at a time, which keeps the column that is read in the cache.
  static constexpr int kSquare = 64;

  // The rows and columns in which the quarter holds both (u, v) and (v, u).
  int diagonal() const { return std::min<int>(rows_, width_); }

  // Works out the weights of row `v` of the near quarter from the diagonal on: first the exponents, in a flat loop,
  // then the few functions that the processor has no vector form of.
  void fillFromDiagonal(int v) {
    float* row = weights_.data() + width_ * v;
    const std::ptrdiff_t from = v < width_ ? v : 0;
    if (ringWidth_ == 0) {
      std::fill(row + from, row + width_, 0.0f);
      return;
    }
    exponentsOf(row, from, width_, v, radius_, ringWidth_);
    for (std::ptrdiff_t u = from; u < width_; ++u) row[u] = row[u] >= -15 ? std::exp(row[u]) : 0;
  }

  // Fills in the weights below the diagonal in the rows of square `square` of the diagonal.
  void mirror(int square) {
    const int first = square * kSquare, last = std::min<int>(first + kSquare, diagonal()) - 1;
    for (int across = 0; across <= square; ++across) {
      for (int u = across * kSquare; u < std::min(across * kSquare + kSquare, last); ++u) {
        const float* column = weights_.data() + width_ * u;
        for (int v = std::max(first, u + 1); v <= last; ++v) weights_.data()[width_ * v + u] = column[v];
      }
    }
  }

  std::ptrdiff_t width_;
  int rows_;
  LargeBuffer<float> weights_;
  float radius_;
  float ringWidth_;
};

// Up to a batch of transformed columns from `first`, weighed with the ring on their way back.
ZEB_HOT_LOOP void storeWeighed(const FourierTransform& transform, const Field& field, const RingWeights& ring,
                               int first, int count) {
  const RingWeights::Columns weights(ring, field, first);
  for (int v = 0; v < field.paddedHeight; ++v) {
    if (v + kRowsAhead < field.paddedHeight) prefetch<true>(field.row(v + kRowsAhead) + first, count);
    Points points = transform.result(v);
    weights.weigh(points, v);
    points.store(field.row(v) + first, count);
  }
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

// Leaves the magnitudes of up to a batch of transformed columns from `first` in the real parts of the area's rows.
ZEB_HOT_LOOP Span storeMagnitudes(const FourierTransform& transform, const Field& field, int first, int count) {
  using Lanes = Points::Lanes;
  Lanes low = Lanes{} + INFINITY, high = {};
  Span span;
  for (int y = 0; y < field.height; ++y) {
    if (y + kRowsAhead < field.height) prefetch<true>(field.row(y + kRowsAhead) + first, count);
    Points points = transform.result(y);
    for (int v = 0; v < Points::kVectors; ++v) {
      Lanes& magnitude = points.re[v];
      for (int lane = 0; lane < Points::kWidth; ++lane) {
        magnitude[lane] = std::sqrt(magnitude[lane] * magnitude[lane] + points.im[v][lane] * points.im[v][lane]);
      }
      low = magnitude < low ? magnitude : low;
      high = magnitude > high ? magnitude : high;
    }
    if (count == FourierTransform::kBatch) {
      points.store(field.row(y) + first, count);
      continue;
    }
    for (int line = 0; line < count; ++line) {
      const float magnitude = points.at(line).re;
      field.row(y)[first + line].re = magnitude;
      span = {std::min(span.low, magnitude), std::max(span.high, magnitude)};
    }
  }
  if (count < FourierTransform::kBatch) return span;
  for (int lane = 0; lane < Points::kWidth; ++lane)
    span = {std::min(span.low, low[lane]), std::max(span.high, high[lane])};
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

// The rows of the source area's brightness, transformed into the field: the first of the `scope`'s jobs.
template <int Planes>
int transformSource(const EFFECT_DATA& run, const Field& field, IMGPROGRESS* progress) {
  return transformLines(
      field.height, field.paddedWidth, FourierTransform::kForward, progress,
      [&](FourierTransform& transform, int first, int count) {
        loadBrightness<Planes>(transform, run.srcImage, run.srcRect, field, first, count);
      },
      [&](const FourierTransform& transform, int first, int count) {
        transform.store(field.rows(first, count), field.paddedWidth);
        field.takeRowsAbove(first / FourierTransform::kBatch, batchesOf(field.height));
      });
}

// The rest of the way through the frequencies, as the other four of the `scope`'s jobs. Leaves the magnitudes in the
// real parts of the field's area, and the smallest and largest of each batch of columns in `spans`. On the way back
// the padding's columns are not needed.
int passRing(const Field& field, const FFTPARAMS& params, IMGPROGRESS* progress, ProgressScope& scope,
             std::vector<Span>& spans) {
  using enum FourierTransform::Direction;
  RingWeights ring(params, field);
  if (const int result = ring.fill(progress); result != IMG_OK) return result;
  scope.advance();
  int result = transformLines(
      field.paddedWidth, field.paddedHeight, kForward, progress,
      [&](FourierTransform& transform, int first, int count) {
        loadColumns(transform, field, field.height, first, count);
      },
      [&](const FourierTransform& transform, int first, int count) {
        storeWeighed(transform, field, ring, first, count);
      });
  if (result != IMG_OK) return result;
  scope.advance();
  result = transformLines(
      field.paddedHeight, field.paddedWidth, kInverse, progress,
      [&](FourierTransform& transform, int first, int count) { transform.load(field.rows(first, count)); },
      [&](const FourierTransform& transform, int first, int count) {
        transform.store(field.rows(first, count), field.width);
      });
  if (result != IMG_OK) return result;
  scope.advance();
  spans.resize(batchesOf(field.width));
  return transformLines(
      field.width, field.paddedHeight, kInverse, progress,
      [&](FourierTransform& transform, int first, int count) {
        loadColumns(transform, field, field.paddedHeight, first, count);
      },
      [&](const FourierTransform& transform, int first, int count) {
        spans[first / FourierTransform::kBatch] = storeMagnitudes(transform, field, first, count);
      });
}

// Gives each pixel of a row of `in` the brightness that `levels` make of its magnitude, keeping the ratios between its
// samples, in `out`, which may be `in`; a black pixel stays black. The brightness before and after is spread over the
// samples of each pixel first, so that the samples then go by in one flat loop; each step is a loop of its own, which
// the compiler vectorises.
template <int Planes>
ZEB_HOT_LOOP void brighten(uint8_t* out, const uint8_t* in, const Complex* values, int width, const Levels& levels) {
  constexpr int kRun = 64;
  float mean[kRun], target[kRun], before[kRun * Planes], after[kRun * Planes];
  for (int from = 0; from < width; from += kRun) {
    const int count = std::min(kRun, width - from);
    const uint8_t* samples = in + from * Planes;
    uint8_t* results = out + from * Planes;
    meansOf<Planes>(samples, count, mean);
    for (int x = 0; x < count; ++x) target[x] = levels(values[from + x].re);
    for (int x = 0; x < count; ++x) {
      for (int p = 0; p < Planes; ++p) before[x * Planes + p] = mean[x];
    }
    for (int x = 0; x < count; ++x) {
      for (int p = 0; p < Planes; ++p) after[x * Planes + p] = target[x];
    }
    for (int i = 0; i < count * Planes; ++i) {
      const float scaled = samples[i] * after[i] / before[i];
      results[i] = before[i] > 0 ? saturate(scaled) : samples[i];
    }
  }
}

template <int Planes>
int filterImage(const EFFECT_DATA& run, const FFTPARAMS& params, IMGPROGRESS* progress) {
  constexpr int kFirstStretchedRadius = 5;
  const Field field(run.srcRect);
  // The field lies over the destination from its rectangle's corner; what sticks out of either is left out.
  const tagRECT place = tagRECT::at(run.dstRect.left, run.dstRect.bottom, field.width, field.height);
  const tagRECT written = RIPIntersectRRect(RIPIntersectRRect(run.dstRect, place), RIPGetImageRect(run.dstImage));
  if (RIPIsRRectEmpty(written)) return IMG_OK;

  ProgressScope scope(progress, 5);
  // The source is read before a byte is written, since in place the two rectangles may overlap. What a cancelled run
  // leaves is a copy of the source. From another image, the last step reads the source itself, and the copy is made
  // only for a run that stops; in place, the destination takes it now and the last step works on it.
  const int read = transformSource<Planes>(run, field, progress);
  if (read == IMG_ERR_MEMORY) return read;
  const int fromX = run.srcRect.left + (written.left - place.left);
  const int fromY = run.srcRect.bottom + (written.bottom - place.bottom);
  const bool apart = run.srcImage != run.dstImage;
  const auto copySource = [&] { return IMGBlitRect(run.dstImage, written, run.srcImage, fromX, fromY, RIP_ROP_COPY); };
  const auto stop = [&](int result) {
    return result == IMG_CANCELLED && apart && !copySource() ? IMG_ERR_MEMORY : result;
  };
  if (!apart && !copySource()) return IMG_ERR_MEMORY;
  if (read != IMG_OK) return stop(read);
  scope.advance();
  std::vector<Span> spans;
  if (const int result = passRing(field, params, progress, scope, spans); result != IMG_OK) return stop(result);

  const Levels stretch = levelsOf(spans);
  const Levels levels = params.ringRadius >= kFirstStretchedRadius ? stretch : Levels{};
  // Each part of a group of the destination, with the pixels of the source that it takes the place of.
  const int dx = apart ? fromX - written.left : 0, dy = apart ? fromY - written.bottom : 0;
  const auto brightenGroup = [&](const Block& out, const Block& in) {
    for (int y = out.rect.bottom; y <= out.rect.top; ++y) {
      const Complex* values = field.row(y - place.bottom) + (out.rect.left - place.left);
      brighten<Planes>(out.row(y).data(), in.row(y + dy).data(), values, out.rect.width(), levels);
    }
  };
  require(
      forEachStepAtOnce(written.bottom, written.top, nullptr, [&](int bottom, int top, IMGPROGRESS*) {
        for (const Block group : TileWalk(run.dstImage, {written.left, top, written.right, bottom}, RIP_WALK_WRITE)) {
          if (!apart) {
            brightenGroup(group, group);
            continue;
          }
          for (const Block in : TileWalk(run.srcImage, RIPOffsetRRect(group.rect, dx, dy), RIP_WALK_READ)) {
            brightenGroup(group.part(RIPOffsetRRect(in.rect, -dx, -dy)), in);
          }
        }
        return IMG_OK;
      }) == IMG_OK);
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

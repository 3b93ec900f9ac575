// A gaussian blur whose cost does not depend on its radius.
//
// Three box blurs in a row come within a few percent of a gaussian, and a box is a running sum. Its two ends weigh a
// fraction, so that every radius has its own box. A running sum cannot be vectorised along its line, but many lines can
// go side by side: the image is taken in bundles of rows and then of columns, each laid out so that the samples of one
// position lie together. Between the boxes samples have 16 bits, and the sums are whole numbers, so they do not drift;
// they are kept in 32-bit words, which the next box reads without widening them.

#include <zebplatform/support/pixels.h>
#include <zebplatform/support/vector_paths.h>
#include <zebplatform/tiles.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/raster/image.h"
#include "platform/raster/shares.h"

namespace zeb {
namespace {

// The samples that a bundle of rows has at one position.
constexpr int kBundleSamples = 192;

// A bundle of columns is half a tile wide, which is wider than one of rows: its positions are rows of the tile, which
// lie far apart, and a wider bundle reads more of each at once.
constexpr int kColumnsInBundle = RIP_TILE_SIDE / 2;
constexpr int kMostLanes = kColumnsInBundle * 4;

// A wider box's sum would not fit 31 bits.
constexpr double kGreatestRadius = 16000;

// A box with a third of the gaussian's variance.
struct Box {
  explicit Box(double radius) {
    const double variance = radius * radius / 3;
    half = static_cast<int>((std::sqrt(1 + 12 * variance) - 1) / 2);
    const double width = 2 * half + 1, end = half + 1;
    const double fraction = width * (variance - half * end / 3) / (2 * (end * end - variance));
    innerWeight = static_cast<float>(1 / (width + 2 * fraction));
    endWeight = static_cast<float>(fraction / (width + 2 * fraction));
  }

  int half;  // The samples up to this far from the centre weigh in full, and the next one on each side in part.
  float innerWeight, endWeight;
};

// Three boxes in a row along `length` positions of `lanes` samples each, found by `samplesAt(position)`: the second box
// a little behind the first and the third behind the second, so that only the few positions that the next box still
// reads are kept between them, in rings that stay in the cache. Beyond either end the last position repeats. The
// third box writes each position only once the first has read it for the last time, so the samples are its output.
template <class Sample, class SamplesAt>
ZEB_HOT_LOOP void blurBundle(SamplesAt samplesAt, int length, size_t lanes, const Box& box, int32_t* __restrict rings) {
  constexpr int kFractionBits = 16 - 8 * sizeof(Sample);
  // How far each box's input is shifted up: only the samples' own, to 16 bits.
  constexpr std::integral_constant<int, kFractionBits> raised;
  constexpr std::integral_constant<int, 0> asTheyAre;
  const int reach = box.half + 1, kept = std::min(2 * reach + 1, length);
  int32_t* const between[2] = {rings, rings + size_t(kept) * lanes};
  int32_t* const line = rings + 2 * size_t(kept) * lanes;
  int32_t sums[3][kMostLanes];
  const auto place = [&](int position) { return size_t(std::clamp(position, 0, length - 1)); };
  const auto fromSamples = [&](int position) -> const Sample* { return samplesAt(place(position)); };
  const auto fromRing = [&](int ring) {
    return [&, ring](int position) { return between[ring] + place(position) % kept * lanes; };
  };

  const auto start = [&](int32_t* __restrict sum, auto at, auto shift) {
    const int inside = std::min(box.half, length - 1);
    for (size_t i = 0; i < lanes; ++i) sum[i] = (box.half + 1) * (at(0)[i] << shift);
    // Only a line shorter than the box repeats its far end into the first sum, and only then has that end been made.
    if (inside < box.half) {
      for (size_t i = 0; i < lanes; ++i) sum[i] += (box.half - inside) * (at(length)[i] << shift);
    }
    for (int position = 1; position <= inside; ++position) {
      for (size_t i = 0; i < lanes; ++i) sum[i] += at(position)[i] << shift;
    }
  };
  const auto step = [&](int32_t* __restrict out, int32_t* __restrict sum, auto at, auto shift, int position) {
    const auto *before = at(position - reach), *first = at(position - box.half), *after = at(position + reach);
    for (size_t i = 0; i < lanes; ++i) {
      const int outer = (before[i] << shift) + (after[i] << shift);
      const float mean = box.innerWeight * sum[i] + box.endWeight * outer;
      out[i] = static_cast<uint16_t>(static_cast<int32_t>(mean + 0.5f));
      sum[i] += (after[i] << shift) - (first[i] << shift);
    }
  };

  for (int position = 0; position < length + 2 * reach; ++position) {
    if (const int p = position; p < length) {
      if (p == 0) start(sums[0], fromSamples, raised);
      step(between[0] + p % kept * lanes, sums[0], fromSamples, raised, p);
    }
    if (const int p = position - reach; p >= 0 && p < length) {
      if (p == 0) start(sums[1], fromRing(0), asTheyAre);
      step(between[1] + p % kept * lanes, sums[1], fromRing(0), asTheyAre, p);
    }
    if (const int p = position - 2 * reach; p >= 0) {
      if (p == 0) start(sums[2], fromRing(1), asTheyAre);
      step(line, sums[2], fromRing(1), asTheyAre, p);
      Sample* out = samplesAt(p);
      for (size_t i = 0; i < lanes; ++i) out[i] = (line[i] + (1 << kFractionBits) / 2) >> kFractionBits;
    }
  }
}

// Calls `work(first, count, state)` for bundles of up to `lines` of the `total` lines, on every processor, taken from
// the last line back if `isBackwards`. Each share of bundles has a `state` of its own, from `makeState()`.
template <class MakeState, class Work>
void forEachBundle(int total, int lines, bool isBackwards, const MakeState& makeState, const Work& work) {
  // The shares have as nearly the same number of bundles as they can: where some had one more than others, as 48
  // bundles in 32 shares would, the processors that took those last would keep the rest waiting.
  const int bundles = (total - 1) / lines + 1;
  const int most = Shares(0, bundles - 1).count();
  forEachShare(0, bundles - 1, (bundles + most - 1) / most, [&](int firstBundle, int lastBundle) {
    auto state = makeState();
    for (int bundle = firstBundle; bundle <= lastBundle; ++bundle) {
      const int first = (isBackwards ? bundles - 1 - bundle : bundle) * lines;
      work(first, std::min(lines, total - first), state);
    }
  });
}

// Every sample of them is written before it is read, so they are not cleared.
template <class Sample>
struct Buffers {
  Buffers(size_t size, size_t ringSize)
      : turned(std::make_unique_for_overwrite<Sample[]>(size)),
        rings(std::make_unique_for_overwrite<int32_t[]>(ringSize)) {}

  std::unique_ptr<Sample[]> turned;
  std::unique_ptr<int32_t[]> rings;
};

// The columns are blurred where they lie, and the rows through a turned copy of their bundle. Every tile is written,
// so all are opened first; then neighbouring bundles may write parts of one tile at once.
template <class Sample, int Planes>
void blurImage(_RIMAGE& image, const Box& box) {
  constexpr int kLines = kBundleSamples / Planes;
  constexpr int kPixelBytes = Planes * sizeof(Sample);
  const int width = image.rect.width(), height = image.rect.height();
  // Buffers for bundles of up to `most` of the `lines`, along `length` positions, turned or not.
  const auto buffersFor = [&](int length, int lines, int most, bool turned) {
    const size_t lanes = size_t(std::min(most, lines)) * Planes;
    const size_t kept = std::min(2 * size_t(box.half) + 3, size_t(length));
    return [=] { return Buffers<Sample>(turned ? length * lanes : 0, (2 * kept + 1) * lanes); };
  };
  const auto pixelAt = [&](int x, int y) {
    const RIPTILE& tile = image.tileAt(x, y);
    return reinterpret_cast<Sample*>(tile.data + int64_t{y - tile.bottom} * tile.bytesPerLine +
                                     (x - tile.left) * kPixelBytes);
  };

  forEachShare(0, static_cast<int>(std::ssize(image.tiles)) - 1, 1, [&](int first, int last) {
    for (int i = first; i <= last; ++i) openForWriting(image.tiles[i]);
  });
  const auto blurRows = [&](int bottom, int rows, Buffers<Sample>& buffers) {
    // Pixel (x, y) of the bundle is at position x, lane y. Each row is taken in runs of a tile, which are long enough
    // for the memory to see them coming and short enough for the turned runs to stay in the cache.
    constexpr int kRun = RIP_TILE_SIDE;
    Sample* const turned = buffers.turned.get();
    const auto turn = [&](auto move) {
      for (int left = 0; left < width; left += kRun) {
        const int right = std::min(left + kRun, width);
        for (int y = 0; y < rows; ++y) {
          Sample* const row = pixelAt(left, bottom + y);
          for (int x = left; x < right; ++x) move(row + (x - left) * Planes, turned + (size_t(x) * rows + y) * Planes);
        }
      }
    };
    turn([](const Sample* pixel, Sample* inBundle) { std::memcpy(inBundle, pixel, kPixelBytes); });
    const auto positionOf = [turned, lanes = size_t(rows) * Planes](int x) { return turned + x * lanes; };
    blurBundle<Sample>(positionOf, width, size_t(rows) * Planes, box, buffers.rings.get());
    turn([](Sample* pixel, const Sample* inBundle) { std::memcpy(pixel, inBundle, kPixelBytes); });
  };
  const auto blurColumns = [&](int left, int columns, Buffers<Sample>& buffers) {
    const auto rowOf = [&](int y) { return pixelAt(left, y); };
    blurBundle<Sample>(rowOf, height, size_t(columns) * Planes, box, buffers.rings.get());
  };
  // A copy into the image ends at its top, and so the rows are blurred from the top down and the columns from the
  // bottom up: each pass starts on what the cache still holds of the one before it.
  forEachBundle(height, kLines, true, buffersFor(width, height, kLines, true), blurRows);
  forEachBundle(width, kColumnsInBundle, false, buffersFor(height, width, kColumnsInBundle, false), blurColumns);
}

}  // namespace
}  // namespace zeb

using namespace zeb;

int RIPGaussianBlur(_RIMAGE* image, double radius) {
  if (!image || image->type == R_IMG_BW) return 0;
  if (!(radius > 0)) return 1;
  const Box box(std::min(radius, kGreatestRadius));
  return guard(0, [&] {
    withPixelType(image->type, [&]<class Sample, int Planes>() { blurImage<Sample, Planes>(*image, box); });
    return 1;
  });
}

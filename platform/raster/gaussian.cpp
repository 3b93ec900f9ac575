// A gaussian blur whose cost does not depend on its radius.
//
// Three box blurs in a row come within a few percent of a gaussian, and a box is a running sum. Its two ends weigh a
// fraction, so that every radius has its own box. A running sum cannot be vectorised along its line, but many lines can
// go side by side: the image is taken in bundles of rows and then of columns, each laid out so that the samples of one
// position lie together. Between the boxes samples have 16 bits, and the sums are whole numbers, so they do not drift.

#include <zebplatform/support/hot_loop.h>
#include <zebplatform/support/pixels.h>
#include <zebplatform/tiles.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/raster/image.h"
#include "platform/raster/shares.h"

namespace zeb {
namespace {

constexpr int kBundleSamples = 192;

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

// `length` positions of `lanes` samples each. Beyond either end the last position repeats.
ZEB_HOT_LOOP void blurWithBox(uint16_t* __restrict out, const uint16_t* in, int length, size_t lanes, const Box box) {
  const auto at = [&](int position) { return in + std::clamp(position, 0, length - 1) * lanes; };
  int32_t sums[kBundleSamples];
  const int inside = std::min(box.half, length - 1);
  for (size_t i = 0; i < lanes; ++i) sums[i] = (box.half + 1) * in[i] + (box.half - inside) * at(length)[i];
  for (int position = 1; position <= inside; ++position) {
    for (size_t i = 0; i < lanes; ++i) sums[i] += at(position)[i];
  }

  for (int position = 0; position < length; ++position, out += lanes) {
    const uint16_t *before = at(position - box.half - 1), *first = at(position - box.half);
    const uint16_t* after = at(position + box.half + 1);
    for (size_t i = 0; i < lanes; ++i) {
      const float mean = box.innerWeight * sums[i] + box.endWeight * (before[i] + after[i]);
      out[i] = static_cast<uint16_t>(static_cast<int32_t>(mean + 0.5f));
      sums[i] += after[i] - first[i];
    }
  }
}

template <class Sample>
ZEB_HOT_LOOP void blurBundle(Sample* __restrict samples, int length, size_t lanes, const Box& box,
                             uint16_t* __restrict a, uint16_t* __restrict b) {
  constexpr int kFractionBits = 16 - 8 * sizeof(Sample);
  const size_t count = length * lanes;
  for (size_t i = 0; i < count; ++i) a[i] = samples[i] << kFractionBits;
  blurWithBox(b, a, length, lanes, box);
  blurWithBox(a, b, length, lanes, box);
  blurWithBox(b, a, length, lanes, box);
  for (size_t i = 0; i < count; ++i) samples[i] = (b[i] + (1 << kFractionBits) / 2) >> kFractionBits;
}

// Calls `work(inRows, inBundle)` with the numbers that each pixel has in a block of rows and in their bundle. It goes
// in short runs along the rows, which keeps both within the cache.
void forEachPixel(size_t width, size_t rows, auto work) {
  constexpr size_t kRun = 64;
  for (size_t left = 0; left < width; left += kRun) {
    const size_t right = std::min(left + kRun, width);
    for (size_t y = 0; y < rows; ++y) {
      for (size_t x = left; x < right; ++x) work(y * width + x, x * rows + y);
    }
  }
}

// Calls `work(first, count, state)` for the strips of the tile grid along `length` positions, on every processor. A
// strip is a whole number of tiles across, so that no two threads write one tile. Each share of strips has a `state`
// of its own, from `makeState()`.
template <class MakeState, class Work>
void forEachStrip(int length, const MakeState& makeState, const Work& work) {
  const int strips = (length + RIP_TILE_SIDE - 1) / RIP_TILE_SIDE;
  forEachShare(0, strips - 1, 1, [&](int firstStrip, int lastStrip) {
    auto state = makeState();
    for (int strip = firstStrip; strip <= lastStrip; ++strip) {
      const int first = strip * RIP_TILE_SIDE;
      work(first, std::min(RIP_TILE_SIDE, length - first), state);
    }
  });
}

template <class Sample>
struct Buffers {
  explicit Buffers(size_t size) : block(size), turned(size), a(size), b(size) {}

  std::vector<Sample> block, turned;
  std::vector<uint16_t> a, b;
};

template <class Sample, int Planes>
void blurImage(_RIMAGE& image, const Box& box) {
  constexpr int kLines = kBundleSamples / Planes, kPixelBytes = Planes * sizeof(Sample);
  const int width = image.rect.width(), height = image.rect.height();
  const size_t size =
      Planes * std::max(size_t(width) * std::min(kLines, height), size_t(height) * std::min(kLines, width));
  const auto makeBuffers = [size] { return Buffers<Sample>(size); };

  // A line is blurred alone, so the bundles that it shares change nothing.
  const auto inBundles = [&](int first, int count, Buffers<Sample>& buffers, auto rectOf, auto work) {
    for (int start = first; start < first + count; start += kLines) {
      const int lines = std::min(kLines, first + count - start);
      const tagRECT rect = rectOf(start, lines);
      auto* bytes = reinterpret_cast<uint8_t*>(buffers.block.data());
      readPixels(image, rect, bytes, rect.width() * kPixelBytes);
      work(lines);
      writePixels(image, rect, bytes, rect.width() * kPixelBytes);
    }
  };
  forEachStrip(height, makeBuffers, [&](int first, int count, Buffers<Sample>& buffers) {
    const auto rowsAt = [&](int y, int lines) { return tagRECT::at(0, y, width, lines); };
    inBundles(first, count, buffers, rowsAt, [&](int rows) {
      forEachPixel(width, rows,
                   [to = buffers.turned.data(), from = buffers.block.data()](size_t inRows, size_t inBundle) {
                     std::memcpy(to + inBundle * Planes, from + inRows * Planes, kPixelBytes);
                   });
      blurBundle(buffers.turned.data(), width, rows * Planes, box, buffers.a.data(), buffers.b.data());
      forEachPixel(width, rows,
                   [to = buffers.block.data(), from = buffers.turned.data()](size_t inRows, size_t inBundle) {
                     std::memcpy(to + inRows * Planes, from + inBundle * Planes, kPixelBytes);
                   });
    });
  });
  forEachStrip(width, makeBuffers, [&](int first, int count, Buffers<Sample>& buffers) {
    const auto columnsAt = [&](int x, int lines) { return tagRECT::at(x, 0, lines, height); };
    inBundles(first, count, buffers, columnsAt, [&](int columns) {
      blurBundle(buffers.block.data(), height, columns * Planes, box, buffers.a.data(), buffers.b.data());
    });
  });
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

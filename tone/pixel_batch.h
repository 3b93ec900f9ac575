// Colour arithmetic on rows of pixels.
//
// A loop that both picks interleaved samples apart and computes with them vectorises badly or not at all. So a row is
// taken in batches: each is split into planes, worked on, and put together again.
#pragma once

#include <zebplatform/support/pixels.h>

#include <algorithm>
#include <array>
#include <span>

namespace zeb {

/// A pixel of any type with byte samples.
using PixelBytes = std::array<uint8_t, 4>;

inline constexpr int kBatchSize = 256;

/// One value for each pixel of a batch.
template <class Value>
using PerPixel = std::array<Value, kBatchSize>;

/// Up to `kBatchSize` pixels, a plane for each channel.
template <class Sample, int Planes>
class PixelBatch {
 public:
  /// A pixel's samples in memory order.
  using Pixel = std::array<int, Planes>;

  PixelBatch(const Sample* pixels, int count) : size_(count) { split(planes_, pixels, count); }

  void writeTo(Sample* pixels) const { merge(pixels, planes_, size_); }

  /// Read it once before a loop that sets pixels: a byte store might change it, for all the vectoriser knows.
  int size() const { return size_; }

  Pixel operator[](int i) const {
    Pixel pixel;
    for (int plane = 0; plane < Planes; ++plane) pixel[plane] = planes_[plane][i];
    return pixel;
  }

  /// One channel's samples, for loops that run over a plane.
  PerPixel<Sample>& plane(int plane) { return planes_[plane]; }
  const PerPixel<Sample>& plane(int plane) const { return planes_[plane]; }

  /// The samples must be in range.
  void set(int i, const Pixel& pixel) {
    for (int plane = 0; plane < Planes; ++plane) planes_[plane][i] = static_cast<Sample>(pixel[plane]);
  }

 private:
  using Planes_ = std::array<PerPixel<Sample>, Planes>;

  // Without the promise that the pixels and the planes do not overlap, these loops do not vectorise.
  static void split(Planes_& planes, const Sample* __restrict pixels, int count) {
    for (int i = 0; i < count; ++i) {
      std::array<Sample, Planes> pixel;
      for (int plane = 0; plane < Planes; ++plane) pixel[plane] = pixels[i * Planes + plane];
      for (int plane = 0; plane < Planes; ++plane) planes[plane][i] = pixel[plane];
    }
  }

  static void merge(Sample* __restrict pixels, const Planes_& planes, int count) {
    for (int i = 0; i < count; ++i) {
      for (int plane = 0; plane < Planes; ++plane) pixels[i * Planes + plane] = planes[plane][i];
    }
  }

  alignas(64) Planes_ planes_;
  int size_;
};

/// Calls `work(batch)` for each batch of the row `in` and writes what it leaves there to `out`, which may be `in`.
template <class Sample, int Planes, class Work>
void mapBatches(std::span<uint8_t> out, std::span<const uint8_t> in, Work&& work) {
  const int width = static_cast<int>(out.size() / (Planes * sizeof(Sample)));
  for (int x = 0; x < width; x += kBatchSize) {
    PixelBatch<Sample, Planes> batch(&samplesOf<Sample>(in)[x * Planes], std::min(kBatchSize, width - x));
    work(batch);
    batch.writeTo(&samplesOf<Sample>(out)[x * Planes]);
  }
}

/// Writes `map(pixel)` for each pixel of the row `in` to `out`, which may be `in`.
template <class Sample, int Planes, class Map>
void mapPixels(std::span<uint8_t> out, std::span<const uint8_t> in, Map map) {
  mapBatches<Sample, Planes>(out, in, [&](auto& batch) {
    for (int i = 0, count = batch.size(); i < count; ++i) batch.set(i, map(batch[i]));
  });
}

/// `condition ? first : second`, sample by sample, which is the form that vectorises.
template <size_t Planes>
constexpr std::array<int, Planes> choose(bool condition, const std::array<int, Planes>& first,
                                         const std::array<int, Planes>& second) {
  std::array<int, Planes> chosen{};
  for (size_t plane = 0; plane < Planes; ++plane) {
    const int one = first[plane], other = second[plane];
    chosen[plane] = condition ? one : other;
  }
  return chosen;
}

}  // namespace zeb

// The render types. Each gives a picture whose colours are all in the palette back as it is.

#include "platform/raster/dither.h"

#include <zebplatform/operations.h>
#include <zebplatform/support/pixels.h>
#include <zebplatform/support/vector_paths.h>

#include <cstdlib>

#include "platform/raster/palette_search.h"

namespace zeb {
namespace {

class NearestEntries final : public Ditherer {
 public:
  explicit NearestEntries(const __RPALETTE& palette) : search_(palette) {}

  void render(std::span<uint8_t> indices, const uint8_t* rgb, int, int) override {
    for (size_t x = 0; x < indices.size(); ++x) indices[x] = search_.nearest(bgrAt(rgb + 3 * x));
  }

 private:
  PaletteSearch search_;
};

// The usual step, in its widest channel, from an entry to the nearest other colour.
int spacingOf(const __RPALETTE& palette) {
  std::vector<int> gaps(std::max(entryCount(palette), 1), 255);
  for (int i = 0; i < entryCount(palette); ++i) {
    for (int j = 0; j < entryCount(palette); ++j) {
      const Bgr a = entryOf(palette, i), b = entryOf(palette, j);
      const int gap = std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
      if (gap > 0) gaps[i] = std::min(gaps[i], gap);
    }
  }
  std::ranges::sort(gaps);
  return gaps[gaps.size() / 2];
}

// Lightens and darkens pixels in a fixed pattern, by up to half the palette's spacing.
class OrderedPattern final : public Ditherer {
 public:
  explicit OrderedPattern(const __RPALETTE& palette) : search_(palette) {
    const int spacing = spacingOf(palette);
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x)
        offsets_[y][x] = (2 * turnOf(x, y) + 1) * spacing / (2 * kSide * kSide) - spacing / 2;
    }
  }

  void render(std::span<uint8_t> indices, const uint8_t* rgb, int left, int y) override {
    for (size_t x = 0; x < indices.size(); ++x) {
      Bgr color = bgrAt(rgb + 3 * x);
      indices[x] = search_.nearest(color);
      if (search_.entry(indices[x]) == color) continue;
      for (int& component : color) component = saturate(component + offsets_[y % kSide][(left + x) % kSide]);
      indices[x] = search_.nearest(color);
    }
  }

 private:
  static constexpr int kSide = 8;

  // Numbers the pattern's places so that each is as far as it can be from those before.
  static int turnOf(int x, int y) {
    int turn = 0;
    for (int bit = 1; bit < kSide; bit *= 2) turn = 4 * turn + ((x ^ y) & bit ? 2 : 0) + (y & bit ? 1 : 0);
    return turn;
  }

  PaletteSearch search_;
  int offsets_[kSide][kSide];
};

// Who gets how much of a pixel's error: the next two pixels of its row, and five in each of the next two rows.
struct Kernel {
  using Row = std::array<int16_t, 5>;

  int next, afterNext;
  Row nextRow, rowAfterNext;
  int total;
};

constexpr Kernel kFloydSteinberg{7, 0, {0, 3, 5, 1, 0}, {}, 16};
constexpr Kernel kStucki{8, 4, {2, 4, 8, 4, 2}, {1, 2, 4, 2, 1}, 42};
constexpr Kernel kJarvis{7, 5, {3, 5, 7, 5, 3}, {1, 3, 5, 3, 1}, 48};

// Adds to each sample the weighted errors around it; `step` leads to the next pixel as their row was rendered.
ZEB_HOT_LOOP void inherit(std::span<int16_t> sums, const int16_t* errors, const Kernel::Row weights, ptrdiff_t step) {
  for (ptrdiff_t i = 0; i < std::ssize(sums); ++i) {
    int sum = sums[i];
    for (int tap = -2; tap <= 2; ++tap) sum += weights[tap + 2] * errors[i - tap * step];
    sums[i] = static_cast<int16_t>(sum);
  }
}

// Rows go right and left in turn, so that the errors draw no slanting streaks. What a row inherits from those below it
// is summed beforehand, which leaves only two terms to the loop in which each pixel waits for the one before.
template <Kernel kKernel>
class ErrorDiffusion final : public Ditherer {
 public:
  ErrorDiffusion(const __RPALETTE& palette, int width)
      : search_(palette),
        limit_(std::max(spacingOf(palette) * 2 / 3, kLeastLimit)),
        inherited_(3 * size_t(width)),
        errors_(inherited_.size() + 2 * kPadding),
        older_(errors_) {}

  void render(std::span<uint8_t> indices, const uint8_t* rgb, int, int) override {
    std::ranges::fill(inherited_, 0);
    inherit(inherited_, errors_.data() + kPadding, kKernel.nextRow, -3 * direction_);
    inherit(inherited_, older_.data() + kPadding, kKernel.rowAfterNext, 3 * direction_);
    errors_.swap(older_);

    Bgr last{}, beforeLast{};
    const ptrdiff_t width = std::ssize(indices);
    for (ptrdiff_t x = direction_ > 0 ? 0 : width - 1; x >= 0 && x < width; x += direction_) {
      Bgr wanted;
      for (int i = 0; i < 3; ++i) {
        const int sample = rgb[3 * x + i];
        const int settled =
            sample * kOne + kOne / 2 + (inherited_[3 * x + i] + kKernel.afterNext * beforeLast[i]) * kShare;
        wanted[i] = std::clamp((settled + kKernel.next * kShare * last[i]) >> kFractionBits,
                               std::max(sample - limit_, 0), std::min(sample + limit_, 255));
      }
      indices[x] = search_.nearest(wanted);
      const Bgr given = search_.entry(indices[x]);
      beforeLast = last;
      for (int i = 0; i < 3; ++i) {
        last[i] = wanted[i] - given[i];
        errors_[kPadding + 3 * x + i] = static_cast<int16_t>(last[i]);
      }
    }
    direction_ = -direction_;
  }

 private:
  static constexpr int kPadding = 2 * 3;
  static constexpr int kLeastLimit = 16;
  static constexpr int kFractionBits = 16;
  static constexpr int kOne = 1 << kFractionBits;
  static constexpr int kShare = kOne / kKernel.total;  // What a weight of 1 is worth.

  PaletteSearch search_;
  // A colour that no mixture of the entries can match would pile up errors, and bleed into its surroundings.
  const int limit_;
  std::vector<int16_t> inherited_, errors_, older_;
  ptrdiff_t direction_ = 1;
};

}  // namespace

std::unique_ptr<Ditherer> makeDitherer(int renderType, const __RPALETTE& palette, int width) {
  switch (renderType) {
    case RIP_RENDER_ORDERED: return std::make_unique<OrderedPattern>(palette);
    case RIP_RENDER_FLOYD_STEINBERG: return std::make_unique<ErrorDiffusion<kFloydSteinberg>>(palette, width);
    case RIP_RENDER_STUCKI: return std::make_unique<ErrorDiffusion<kStucki>>(palette, width);
    case RIP_RENDER_JARVIS: return std::make_unique<ErrorDiffusion<kJarvis>>(palette, width);
    default: return std::make_unique<NearestEntries>(palette);
  }
}

}  // namespace zeb

// The gradients are sums of a 5 x 5 kernel, and of its transpose, over the differences from the pixel's own height.
// The kernel adds up to 0, so where the window is whole the own height drops out and the loop is a plain convolution;
// only the rim of the bounds, where the window is cut, goes pixel by pixel.

#include "distort/bump_map.h"

#include <zebimg/effects/lighting.h>
#include <zebplatform/support/pixels.h>
#include <zebplatform/support/vector_paths.h>

#include <algorithm>
#include <tuple>

namespace zeb {
namespace {

constexpr int kReach = LIGHTINGBUMPMAP::kReach;
constexpr int kSide = 2 * kReach + 1;

// Bottom row first.
constexpr int kKernel[kSide][kSide] = {{64, 51, 0, -51, -64},
                                       {102, 128, 0, -128, -102},
                                       {128, 256, 0, -256, -128},
                                       {102, 128, 0, -128, -102},
                                       {64, 51, 0, -51, -64}};

// A height is ten times a byte's value, which lets a luminance keep its tenths.
constexpr int kHeightScale = 10;

constexpr int16_t gradientOf(int sum) { return static_cast<int16_t>(sum / (32 * kHeightScale)); }

ZEB_HOT_LOOP void readHeights(int16_t* out, const uint8_t* in, int width, int planes, int bumpSource) {
  if (planes == 3 && bumpSource == IMG_BUMP_LUMINANCE) {
    for (int x = 0; x < width; ++x, in += 3) out[x] = static_cast<int16_t>(in[kBlue] + 6 * in[kGreen] + 3 * in[kRed]);
    return;
  }
  if (planes == 3 && (bumpSource == IMG_BUMP_SECOND_BYTE || bumpSource == IMG_BUMP_THIRD_BYTE)) in += bumpSource - 1;
  // Kept for compatibility: the luminance of one plane is its byte counted as tenths.
  const int scale = bumpSource == IMG_BUMP_LUMINANCE ? 1 : kHeightScale;
  for (int x = 0; x < width; ++x) out[x] = static_cast<int16_t>(scale * in[x * planes]);
}

class Heights {
 public:
  Heights(const ConstBlock& source, int bumpSource) : rect(source.rect), values_(size_t(rect.width()) * rect.height()) {
    for (int y = rect.bottom; y <= rect.top; ++y) {
      readHeights(&values_[index(rect.left, y)], source.at(rect.left, y), rect.width(), source.pixelBytes, bumpSource);
    }
  }

  const int16_t* at(int x, int y) const { return &values_[index(x, y)]; }

  const tagRECT rect;

 private:
  size_t index(int x, int y) const { return size_t(y - rect.bottom) * rect.width() + (x - rect.left); }

  std::vector<int16_t> values_;
};

// `corner` is the bottom-left height of the first pixel's window.
ZEB_HOT_LOOP void convolveRow(int16_t* __restrict leftward, int16_t* __restrict downward, const int16_t* corner,
                              std::ptrdiff_t stride, int count) {
  for (int x = 0; x < count; ++x) {
    int across = 0, along = 0;
#pragma GCC unroll 25
    for (int i = 0; i < kSide * kSide; ++i) {
      const int row = i / kSide, column = i % kSide, height = corner[row * stride + x + column];
      across += height * kKernel[row][column];
      along += height * kKernel[column][row];
    }
    leftward[x] = gradientOf(across);
    downward[x] = gradientOf(along);
  }
}

// The kernel's rows or columns that count for a position between `low` and `high`, in a block that ends at `blockEnd`.
struct Window {
  Window(int position, int low, int high, int blockEnd)
      : first(std::max(0, kReach - (position - low))),
        last(std::min({kSide - 1, kReach + high - position, blockEnd - (position - kReach + first)})) {}

  int first;
  int last;
};

std::pair<int16_t, int16_t> gradientsAtRim(const Heights& heights, const tagRECT& bounds, int x, int y) {
  const Window columns(x, bounds.left, bounds.right, heights.rect.right);
  const Window rows(y, bounds.bottom, bounds.top, heights.rect.top);
  int across = 0, along = 0;
  for (int row = rows.first; row <= rows.last; ++row) {
    for (int column = columns.first; column <= columns.last; ++column) {
      const int rise = *heights.at(x - kReach + column, y - kReach + row) - *heights.at(x, y);
      across += rise * kKernel[row][column];
      along += rise * kKernel[column][row];
    }
  }
  return {gradientOf(across), gradientOf(along)};
}

}  // namespace

LIGHTINGBUMPMAP::LIGHTINGBUMPMAP(const TileGroup& group, const tagRECT& bounds, int bumpSource)
    : rect_(group.dst.rect), leftward_(size_t(rect_.width()) * rect_.height()), downward_(leftward_.size()) {
  const Heights heights(group.src, bumpSource);
  const tagRECT inner = grownWithin(bounds, -kReach, -kReach, rect_);
  for (int y = rect_.bottom; y <= rect_.top; ++y) {
    for (int x = rect_.left; x <= rect_.right;) {
      const size_t i = rowStart(y) + (x - rect_.left);
      if (inner.contains(x, y)) {
        convolveRow(&leftward_[i], &downward_[i], heights.at(x - kReach, y - kReach), heights.rect.width(),
                    inner.width());
        x += inner.width();
      } else {
        std::tie(leftward_[i], downward_[i]) = gradientsAtRim(heights, bounds, x++, y);
      }
    }
  }
}

}  // namespace zeb

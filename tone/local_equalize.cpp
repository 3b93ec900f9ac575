// Local histogram equalisation. A pixel's key is the sum of its samples, and its rank is the number of pixels in its
// window whose keys are no greater.
//
// In a small window it is quickest to compare every key, for many pixels at once. A large one keeps a histogram, which
// is built once for a tile group and then snakes through it, right along one row and left along the next, so that every
// step exchanges just one column or one row.

#include <zebimg/effects/tone.h>
#include <zebplatform/support/vector_paths.h>

#include <array>
#include <cmath>
#include <numeric>
#include <optional>
#include <vector>

#include "engine/prepared.h"
#include "engine/tile_group.h"

namespace zeb {
namespace {

struct LOCALHISTPARAMS : EFFECTPARAMS {
  LOCALHISTPARAMS(int windowWidth, int windowHeight)
      : width(std::max(windowWidth, 1) | 1), height(std::max(windowHeight, 1) | 1) {}

  // The window of pixel (x, y): pushed into `frame`, and cut only where that is smaller.
  tagRECT windowAt(int x, int y, const tagRECT& frame) const {
    const auto [left, right] = reach(x, width, frame.left, frame.right);
    const auto [bottom, top] = reach(y, height, frame.bottom, frame.top);
    return {left, top, right, bottom};
  }

  const int width;
  const int height;

 private:
  static std::pair<int, int> reach(int64_t center, int64_t size, int64_t first, int64_t last) {
    const int64_t start = std::max(std::min(center - size / 2, last - size + 1), first);
    return {static_cast<int>(start), static_cast<int>(std::min(start + size - 1, last))};
  }
};

using Key = int16_t;
constexpr int kKeyCount = 4 * 255 + 1;

// The most pixels that a window may have to be ranked by comparing, and how many pixels are then ranked at once.
constexpr int kLargestComparedWindow = 64 * 64;
constexpr int kBatch = 64;

// The keys of a source block. A batch may read beyond the last.
class Keys {
 public:
  Keys(const ConstBlock& source, int channels)
      : frame(source.rect), keys_(size_t(frame.width()) * frame.height() + kBatch) {
    withPlanes(channels, [&]<int Channels>() {
      Key* key = keys_.data();
      for (int y = frame.bottom; y <= frame.top; ++y) {
        const std::span<const uint8_t> row = source.row(y);
        for (size_t i = 0; i < row.size(); i += source.pixelBytes) {
          *key++ = static_cast<Key>(std::accumulate(&row[i], &row[i] + Channels, 0));
        }
      }
    });
  }

  const Key* at(int x, int y) const { return &keys_[size_t(y - frame.bottom) * frame.width() + (x - frame.left)]; }

  const tagRECT frame;

 private:
  std::vector<Key> keys_;
};

// The ranks of the pixels from `own` on, whose windows are `window` and those to the right of it, step by step.
ZEB_HOT_LOOP std::array<uint16_t, kBatch> rankBatch(const Keys& keys, const Key* own, const tagRECT& window) {
  std::array<uint16_t, kBatch> greater{};
  for (int y = window.bottom; y <= window.top; ++y) {
    const Key* row = keys.at(window.left, y);
    for (const Key* other = row; other < row + window.width(); ++other) {
      for (int i = 0; i < kBatch; ++i) greater[i] += other[i] > own[i];
    }
  }
  for (uint16_t& count : greater) count = static_cast<uint16_t>(window.width() * window.height() - count);
  return greater;
}

ZEB_HOT_LOOP int32_t rankAlone(const Keys& keys, Key own, const tagRECT& window) {
  uint16_t rank = 0;
  for (int y = window.bottom; y <= window.top; ++y) {
    for (const Key other : std::span(keys.at(window.left, y), window.width())) rank += other <= own;
  }
  return rank;
}

ZEB_HOT_LOOP int32_t sumOf(const int32_t* counts, size_t size) { return std::accumulate(counts, counts + size, 0); }

class SlidingHistogram {
 public:
  SlidingHistogram(const Keys& keys, const tagRECT& window) : keys_(keys), window_(window) {
    for (int y = window.bottom; y <= window.top; ++y) {
      for (int x = window.left; x <= window.right; ++x) ++counts_[*keys.at(x, y)];
    }
  }

  // Moves on to a window that lies at most one step to a side or upward.
  void Accumulate(const tagRECT& next) {
    const auto exchangeColumns = [&](int leaving, int entering) {
      exchange(keys_.at(leaving, next.bottom), keys_.at(entering, next.bottom), next.height(), keys_.frame.width());
    };
    if (next.left > window_.left) exchangeColumns(window_.left, next.right);
    if (next.left < window_.left) exchangeColumns(window_.right, next.left);
    if (next.bottom > window_.bottom) {
      exchange(keys_.at(next.left, window_.bottom), keys_.at(next.left, next.top), next.width(), 1);
    }
    window_ = next;
  }

  int32_t rankOf(Key key) const { return sumOf(counts_.data(), key + 1); }

 private:
  void exchange(const Key* leaving, const Key* entering, size_t count, size_t step) {
    for (size_t i = 0; i < count * step; i += step) {
      --counts_[leaving[i]];
      ++counts_[entering[i]];
    }
  }

  const Keys& keys_;
  tagRECT window_;
  std::array<int32_t, kKeyCount> counts_{};
};

// What turns a rank into a brightness.
struct Mapping {
  float windowPixels;
  // Bright pixels are scaled to their target, and dark ones shifted. This is the share of the scaling, by key.
  std::array<float, kKeyCount> scaledShare;
};

// `Channels` are the planes that make the key, and that change: all but in Lab.
template <int Planes, int Channels>
void MapPixel(uint8_t* pixel, float key, int32_t rank, float windowPixels, float scaledShare) {
  const float standing = static_cast<float>(rank) / windowPixels;
  const auto target = static_cast<float>(Planes == Channels ? int(Channels * 255 * standing) : int(standing * 255.0));
  const float shift = (target - key) / Channels;
  for (int i = 0; i < Channels; ++i) {
    const float sample = pixel[i], scaled = sample * target / std::max(key, 1.0f);
    pixel[i] = saturate(static_cast<int>((shift + sample) * (1 - scaledShare) + scaledShare * scaled));
  }
}

template <int Planes, int Channels>
ZEB_HOT_LOOP void mapRow(uint8_t* __restrict row, const Key* keys, const int32_t* ranks, int width,
                         const Mapping& mapping) {
  for (int x = 0; x < width; ++x) {
    MapPixel<Planes, Channels>(row + x * Planes, keys[x], ranks[x], mapping.windowPixels, mapping.scaledShare[keys[x]]);
  }
}

// Equalises one tile group, row by row from the bottom.
class IMGLocalHist {
 public:
  IMGLocalHist(const LOCALHISTPARAMS& params, unsigned imageType, const TileGroup& group)
      : params_(params),
        rect_(group.dst.rect),
        isLab_(imageType == R_IMG_LAB),
        channels_(isLab_ ? 1 : group.dst.pixelBytes),
        keys_(group.src, channels_),
        ranks_(rect_.width() + kBatch) {
    const tagRECT first = windowAt(rect_.left, rect_.bottom);
    const int64_t pixelCount = int64_t{first.width()} * first.height();
    mapping_.windowPixels = static_cast<float>(pixelCount);
    if (pixelCount > kLargestComparedWindow) histogram_.emplace(keys_, first);
    for (int key = 0; key <= channels_ * 255; ++key) {
      mapping_.scaledShare[key] = std::exp((static_cast<float>(key) / static_cast<float>(channels_) - 255) / 100);
    }
  }

  // `row` holds the source's pixels.
  void equalize(std::span<uint8_t> row, int y) {
    histogram_ ? rankBySliding(y) : rankByComparing(y);
    const Key* keys = keys_.at(rect_.left, y);
    if (isLab_) return mapRow<3, 1>(row.data(), keys, ranks_.data(), rect_.width(), mapping_);
    withPlanes(channels_,
               [&]<int Planes>() { mapRow<Planes, Planes>(row.data(), keys, ranks_.data(), rect_.width(), mapping_); });
  }

 private:
  tagRECT windowAt(int x, int y) const { return params_.windowAt(x, y, keys_.frame); }

  // Where the frame holds the window still, pixels are ranked one by one.
  void rankByComparing(int y) {
    for (int x = rect_.left; x <= rect_.right;) {
      const tagRECT window = windowAt(x, y);
      int32_t* rank = &ranks_[x - rect_.left];
      if (x - window.left == params_.width / 2) {
        std::ranges::copy(rankBatch(keys_, keys_.at(x, y), window), rank);
        x += std::min(kBatch, keys_.frame.right - window.right + 1);
      } else {
        *rank = rankAlone(keys_, *keys_.at(x++, y), window);
      }
    }
  }

  void rankBySliding(int y) {
    const bool goesRight = (y - rect_.bottom) % 2 == 0;
    for (int i = 0; i < rect_.width(); ++i) {
      const int x = goesRight ? rect_.left + i : rect_.right - i;
      histogram_->Accumulate(windowAt(x, y));
      ranks_[x - rect_.left] = histogram_->rankOf(*keys_.at(x, y));
    }
  }

  const LOCALHISTPARAMS& params_;
  const tagRECT rect_;
  const bool isLab_;
  const int channels_;
  const Keys keys_;
  std::vector<int32_t> ranks_;
  std::optional<SlidingHistogram> histogram_;
  Mapping mapping_;
};

int equalizeLocally(const TileGroup& group, const EFFECT_DATA&, IMGPROGRESS* progress, IMGMAPPARAMS& effect) {
  IMGLocalHist equalizer(paramsOf<LOCALHISTPARAMS>(effect), effect.imageType, group);
  return forEachRow(group, progress, [&](int y, std::span<uint8_t> out) {
    copy(out, group.sourceRow(y));
    equalizer.equalize(out, y);
  });
}

constexpr IMGROWPROC IMGLocalHistRows = rowWorker<equalizeLocally>;

// A window that the bounds push inward reaches further than the margin.
void IMGLocalHistSourceRect(const tagRECT* wanted, const tagRECT* bounds, tagRECT* block, IMGMAPPARAMS* effect) {
  const auto& params = paramsOf<LOCALHISTPARAMS>(*effect);
  const tagRECT windows = RIPUnionRRect(params.windowAt(wanted->left, wanted->bottom, *bounds),
                                        params.windowAt(wanted->right, wanted->top, *bounds));
  *block = RIPUnionRRect(grownWithin(*wanted, params.width / 2 + 1, params.height / 2 + 1, *bounds), windows);
}

}  // namespace
}  // namespace zeb

using namespace zeb;

IMGMAPPARAMS* IMGLocalHistPrep(unsigned imageType, int width, int height) {
  return prepare(IMG_EFFECT_LOCAL_EQUALIZE, imageType, [&](PreparedEffect& effect) {
    effect.refuseUnless(hasByteSamples(imageType) && imageType != R_IMG_PALETTED, IMG_ERR_MEMORY);
    effect.makeParams<LOCALHISTPARAMS>(width, height);
    effect.rowProc = IMGLocalHistRows;
    effect.srcRectProc = IMGLocalHistSourceRect;
  });
}

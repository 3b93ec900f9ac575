// Scatter: each pixel is replaced by one picked at random from its neighbourhood.

#include <zebimg/effects/distort.h>
#include <zebplatform/random.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/named_words.h"
#include "engine/prepared.h"
#include "engine/tile_group.h"

namespace zeb {
namespace {

struct Words {
  int32_t unused0, scatterX, scatterY, unused3, unused4, unused5, unused6, unused7;
};

// Must not exceed the 1024 entries of Offsets, or the largest offsets would never be picked.
constexpr int kMaxScatter = 1000;

// Turns random numbers into offsets that spread over a distance.
class Offsets {
 public:
  // The counter cycles through 0 to distance - 1, shifted down by half. Distance 5 gives -2, -1,
  // 0, 1, 2 over and over, distance 4 gives -2 to 1, and distance 1 gives only zeros. As 1024 is
  // seldom a multiple of the distance, some offsets occur once more than others.
  explicit Offsets(int distance) {
    for (int i = 0, remainder = 0; i < kCount; ++i, remainder = remainder + 1 < distance ? remainder + 1 : 0) {
      offsets_[i] = static_cast<int16_t>(remainder - distance / 2);
    }
  }

  // The mask keeps the index within the table for negative numbers too, which works only while
  // kCount is a power of two.
  int operator()(int random) const { return offsets_[random & (kCount - 1)]; }

 private:
  static constexpr int kCount = 1024;
  std::array<int16_t, kCount> offsets_;
};

struct Pick {
  int x;
  int y;
  // Tells whether the wanted position, before any clamping, lay in the region.
  bool isInRegion;
};

// What a tile group picks its pixels with.
struct Picker {
  Offsets across;
  Offsets up;
  tagRECT region;
  tagRECT block;
};

// The two draws are separate statements, which fixes their order: first x, then y. The limit to
// the block comes last, so that the pixel read is one at hand. With a region ending at x = 99,
// pixel 98 and offset 5 want 103, read 99 and report being outside.
inline Pick IMGScatterPickPixel(const Picker& picker, int x, int y, MTRandom& random) {
  const int wantedX = x + picker.across(random.next());
  const int wantedY = y + picker.up(random.next());
  const tagRECT &region = picker.region, &block = picker.block;
  return {std::clamp(std::max(region.left, std::min(wantedX, region.right)), block.left, block.right),
          std::clamp(std::max(region.bottom, std::min(wantedY, region.top)), block.bottom, block.top),
          region.contains(wantedX, wantedY)};
}

// The arguments are copies, which the stores into the destination cannot be feared to change.
template <int Planes>
void scatter(const TileGroup color, const TileGroup alpha, const Picker picker) {
  // One generator serves the whole group row by row, so a pixel's pick depends on how many pixels
  // precede it there. This is why the effect is marked dependsOnSplit.
  MTRandom random;
  const tagRECT& rect = color.dst.rect;
  for (int y = rect.bottom; y <= rect.top; ++y) {
    for (int x = rect.left; x <= rect.right; ++x) {
      const Pick pick = IMGScatterPickPixel(picker, x, y, random);
      std::memcpy(color.dst.at(x, y), color.src.at(pick.x, pick.y), Planes);
      // A pick from outside the region becomes transparent, though its colour is still taken from
      // the clamped position.
      if (alpha.dst) *alpha.dst.at(x, y) = pick.isInRegion ? *alpha.src.at(pick.x, pick.y) : 0;
    }
  }
}

int scatterWithAlpha(const TileGroup& color, const TileGroup& alpha, const EFFECT_DATA& band, IMGPROGRESS* progress,
                     IMGMAPPARAMS& effect) {
  IMGPROGRESSSTEP stepper = IMGProgressStepInit(progress, 1);
  // Cancelling is possible only here, before the first pixel is written.
  if (!IMGProgressStep(stepper)) return IMG_CANCELLED;

  const auto words = wordsOf<Words>(effect);
  const Picker picker{Offsets(words.scatterX), Offsets(words.scatterY), band.srcRegion, band.srcRect};
  withPlanes(effect.planes, [&]<int Planes>() { scatter<Planes>(color, alpha, picker); });
  return IMG_OK;
}

// The alpha group made from null has no destination, which makes scatter leave alpha out.
int scatterAlone(const TileGroup& color, const EFFECT_DATA& band, IMGPROGRESS* progress, IMGMAPPARAMS& effect) {
  return scatterWithAlpha(color, color.alpha(nullptr, 0, nullptr, 0), band, progress, effect);
}

constexpr IMGROWALPHAPROC IMGScatterRowsAlpha = rowAlphaWorker<scatterWithAlpha>;
constexpr IMGROWPROC IMGScatterRows = rowWorker<scatterAlone>;

// Half the distance on each side covers the reach of Offsets: for 5 it is 2 both ways. The two
// must change together, or picks would pile up at the block's edge.
void IMGScatterSourceRect(const tagRECT* wanted, const tagRECT* bounds, tagRECT* block, IMGMAPPARAMS* effect) {
  const auto words = wordsOf<Words>(*effect);
  *block = grownWithin(*wanted, words.scatterX / 2, words.scatterY / 2, *bounds);
}

}  // namespace
}  // namespace zeb

using namespace zeb;

IMGMAPPARAMS* IMGScatterPrep(unsigned imageType, int scatterX, int scatterY) {
  return prepare(IMG_EFFECT_SCATTER, imageType, [&](PreparedEffect& effect) {
    effect.refuseUnless(hasByteSamples(imageType));
    // Clamped before storing, so the row workers and IMGScatterSourceRect can use the words as
    // they are.
    setWords(effect, Words{0, std::clamp(scatterX, 1, kMaxScatter), std::clamp(scatterY, 1, kMaxScatter)});
    effect.rowProc = IMGScatterRows;
    effect.rowAlphaProc = IMGScatterRowsAlpha;
    effect.srcRectProc = IMGScatterSourceRect;
    effect.traits.dependsOnSplit = true;
  });
}

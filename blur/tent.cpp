// Low pass, high pass and unsharp mask: a blur with a triangular kernel, and what each makes of it.
//
// A tent's second difference is just three points: 1 beyond each foot and -2 at the peak. So a tent sum is those three
// samples summed up twice, at a cost that does not depend on the radius. Down the columns the three are combined first
// and then summed from row to row; along a row the summing comes first, which leaves the combining to a flat loop. The
// sums may wrap around, since only their differences are used.

#include "blur/tent.h"

#include <zebimg/effects/blur.h>
#include <zebplatform/support/vector_paths.h>

#include <vector>

#include "blur/premultiplied.h"
#include "engine/padded_rows.h"
#include "engine/prepared.h"

namespace zeb {
namespace {

enum Word { kPercent = 2, kThreshold = 3 };

constexpr int kMaxRadius = 20;

// Multiplies by the reciprocal of the kernel's total weight. A wide tent's sum drops three bits to stay within 32.
ZEB_HOT_LOOP void combineAndNormalize(std::span<uint8_t> out, const uint32_t* __restrict sums, int radius, int planes) {
  const uint32_t side = radius + 1;
  const int shift = radius > 15 ? 3 : 0;
  const uint32_t factor = (1u << 24) / (side * side * side * side >> shift) + 1;
  const size_t foot = side * planes;
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<uint8_t>(((sums[i] - 2 * sums[i + foot] + sums[i + 2 * foot]) >> shift) * factor >> 24);
  }
}

// The blurred rows of a group, from the bottom up.
class TentBlur {
 public:
  TentBlur(const TileGroup& group, int radius)
      : source_(group.src, group.dst.rect, radius),
        radius_(radius),
        planes_(group.dst.pixelBytes),
        lowest_(group.dst.rect.bottom - radius),
        y_(lowest_ - radius),
        columns_(group.dst.rowBytes() + 2 * radius * planes_),
        slopes_(columns_.size()),
        rowSums_(columns_.size() + 2 * planes_),
        blurred_(group.dst.rowBytes()) {
    // The tent starts so far down that the lowest row is all it covers.
    const uint8_t* row = sourceRow(lowest_);
    for (size_t i = 0; i < columns_.size(); ++i) columns_[i] = (radius + 1) * (radius + 1) * row[i];
    while (y_ < group.dst.rect.bottom - 1) moveUp();
  }

  // The next row up. It stays in the cache for the blend, which writes the destination just once.
  std::span<const uint8_t> nextRow() {
    moveUp();
    // Two pixels of zeros stand for the sums to the left of the first column.
    withPlanes(planes_,
               [&]<int Planes>() { sumTwice<Planes>(&rowSums_[2 * Planes], columns_.data(), columns_.size()); });
    combineAndNormalize(blurred_, rowSums_.data(), radius_, planes_);
    return blurred_;
  }

 private:
  const uint8_t* sourceRow(int y) const { return source_[std::max(y, lowest_)] - radius_ * planes_; }

  void moveUp() {
    slideColumns(columns_.data(), slopes_.data(), columns_.size(), sourceRow(y_ - radius_ - 1), sourceRow(y_),
                 sourceRow(y_ + radius_ + 1));
    ++y_;
  }

  const PaddedRows source_;
  const int radius_, planes_, lowest_;
  int y_;
  std::vector<uint32_t> columns_, slopes_, rowSums_;
  std::vector<uint8_t> blurred_;
};

// Gives each sample the source's, moved by `strength` 256ths of `changeOf(sample, sample - blurred)`. The quotient is
// cut toward zero, so it is the size of the change that is scaled; in 16 bits that is the high half of its product
// with the strength, once the size is raised by 8 bits.
template <class Change>
ZEB_HOT_LOOP void blend(std::span<uint8_t> out, const uint8_t* __restrict source, const uint8_t* __restrict blurred,
                        uint16_t strength, Change changeOf) {
  for (size_t i = 0; i < out.size(); ++i) {
    const int16_t change = changeOf(source[i], static_cast<int16_t>(source[i] - blurred[i]));
    const auto size = static_cast<uint16_t>(std::abs(change) << 8);
    const auto scaled = static_cast<int16_t>(uint32_t{size} * strength >> 16);
    out[i] = saturate(static_cast<int16_t>(source[i] + (change < 0 ? -scaled : scaled)));
  }
}

int tentFilter(const TileGroup& group, const EFFECT_DATA&, IMGPROGRESS* progress, IMGMAPPARAMS& effect) {
  const auto strength = static_cast<uint16_t>(effect.effectWords[kPercent] * 256 / 100);
  const auto threshold = static_cast<int16_t>(effect.effectWords[kThreshold]);
  TentBlur blur(group, effect.effectWords[kTentRadiusWord]);

  // Each change is worked out in 16 bits, which keeps the blend's lanes narrow.
  const auto filter = [&](auto changeOf) {
    return forEachRow(group, progress, [&](int y, std::span<uint8_t> out) {
      blend(out, group.sourceRow(y).data(), blur.nextRow().data(), strength, changeOf);
    });
  };
  if (effect.kind == IMG_EFFECT_LOW_PASS) return filter([](uint8_t, int16_t detail) -> int16_t { return -detail; });
  if (effect.kind == IMG_EFFECT_HIGH_PASS) {
    return filter(
        [](uint8_t sample, int16_t detail) -> int16_t { return std::abs(detail) < 128 ? detail + 128 - sample : 0; });
  }
  return filter(
      [=](uint8_t, int16_t detail) -> int16_t { return detail - std::clamp<int16_t>(detail, -threshold, threshold); });
}

constexpr IMGROWPROC IMGKrnTentRows = rowWorker<tentFilter>;
constexpr IMGROWALPHAPROC IMGKrnTentRowsAlpha = premultipliedRows<tentFilter>;

IMGMAPPARAMS* prepareTentFilter(IMG_EFFECT kind, unsigned imageType, int radius, int percent, int threshold = 0) {
  return prepare(kind, imageType, [&](PreparedEffect& effect) {
    effect.refuseUnless(hasByteSamples(imageType));
    effect.effectWords[kTentRadiusWord] = std::clamp(radius, 1, kMaxRadius);
    effect.effectWords[kPercent] = percent;
    effect.effectWords[kThreshold] = threshold;
    effect.rowProc = IMGKrnTentRows;
    if (kind == IMG_EFFECT_LOW_PASS) effect.rowAlphaProc = IMGKrnTentRowsAlpha;
    effect.srcRectProc = IMGKrnSourceRect;
  });
}

}  // namespace

ZEB_HOT_LOOP void slideColumns(uint32_t* __restrict sums, uint32_t* __restrict slopes, size_t count,
                               const uint8_t* below, const uint8_t* peak, const uint8_t* above) {
  for (size_t i = 0; i < count; ++i) sums[i] += slopes[i] += below[i] - 2 * peak[i] + above[i];
}

void IMGKrnSourceRect(const tagRECT* wanted, const tagRECT* bounds, tagRECT* block, IMGMAPPARAMS* effect) {
  const int radius = effect->effectWords[kTentRadiusWord];
  *block = grownWithin(RIPUnionRRect(*wanted, RIPOffsetRRect(*wanted, 1, 0)), radius, radius, *bounds);
}

}  // namespace zeb

using namespace zeb;

IMGMAPPARAMS* IMGKrnLowPassPrep(unsigned imageType, int radius, int percent) {
  return prepareTentFilter(IMG_EFFECT_LOW_PASS, imageType, radius, std::clamp(percent, 0, 100));
}

IMGMAPPARAMS* IMGKrnHighPassPrep(unsigned imageType, int radius, int percent) {
  return prepareTentFilter(IMG_EFFECT_HIGH_PASS, imageType, radius, std::clamp(percent, 1, 100));
}

IMGMAPPARAMS* IMGKrnUnsharpMaskPrep(unsigned imageType, int radius, int percent, int threshold) {
  return prepareTentFilter(IMG_EFFECT_UNSHARP_MASK, imageType, radius, std::clamp(percent, 1, 500),
                           std::clamp(threshold, 0, 255));
}

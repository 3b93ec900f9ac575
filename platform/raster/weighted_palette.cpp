// A palette that suits an image. A census first brings the pixels down to some thousands of swatches. These start as
// one group, and the group that its mean serves worst is cut in two until there is one for each entry. Refining then
// hands each swatch to its nearest entry and moves the entries to their swatches' means, a few times over.

#include <span>
#include <utility>

#include "platform/raster/palette_search.h"
#include "platform/raster/row_reader.h"
#include "platform/raster/transfer.h"

namespace zeb {
namespace {

struct Swatch {
  Bgr color;
  double weight;
};

// A weighted mean of colours.
struct Blend {
  void add(const Bgr& color, double amount) {
    for (int i = 0; i < 3; ++i) sums[i] += color[i] * amount;
    weight += amount;
  }
  void add(const Blend& other) {
    for (int i = 0; i < 3; ++i) sums[i] += other.sums[i];
    weight += other.weight;
  }
  double mean(int channel) const { return sums[channel] / weight; }
  Bgr color() const { return {int(mean(0) + 0.5), int(mean(1) + 0.5), int(mean(2) + 0.5)}; }

  std::array<double, 3> sums{};
  double weight = 0;
};

// Counts colours in a hash table. It tells them all apart while they are few; whenever they become too many, it
// overlooks one more low bit of one channel, and merges those that then look alike.
class Census {
 public:
  void count(const uint8_t* pixel) {
    if (blends_.size() > kMostSwatches) coarsen();
    blendFor(pixel[0] | pixel[1] << 8 | pixel[2] << 16).add(bgrAt(pixel), 1);
  }

  std::vector<Swatch> swatches() const {
    std::vector<Swatch> all(blends_.size());
    std::ranges::transform(blends_, all.begin(), [](const Blend& b) { return Swatch{b.color(), b.weight}; });
    return all;
  }

 private:
  static constexpr size_t kMostSwatches = 1 << 15;
  static constexpr int kSlotBits = 17;

  Blend& blendFor(uint32_t color) {
    const uint32_t key = color & ~overlooked_;
    uint32_t slot = key * 2654435761u >> (32 - kSlotBits);
    while (slots_[slot] != 0 && keys_[slots_[slot] - 1] != key) slot = (slot + 1) % (1 << kSlotBits);
    if (slots_[slot] == 0) {
      keys_.push_back(key);
      blends_.emplace_back();
      slots_[slot] = static_cast<uint16_t>(keys_.size());
    }
    return blends_[slots_[slot] - 1];
  }

  void coarsen() {
    constexpr int kChannelShifts[] = {0, 16, 8};  // Green goes last, as the eye is keenest for it.
    while (blends_.size() > kMostSwatches) {
      overlooked_ |= 1u << (kChannelShifts[coarsenings_ % 3] + coarsenings_ / 3);
      ++coarsenings_;
      const std::vector<uint32_t> keys = std::exchange(keys_, {});
      const std::vector<Blend> blends = std::exchange(blends_, {});
      std::ranges::fill(slots_, 0);
      for (size_t i = 0; i < keys.size(); ++i) blendFor(keys[i]).add(blends[i]);
    }
  }

  std::vector<uint16_t> slots_ = std::vector<uint16_t>(1 << kSlotBits);  // A place in the next two, from 1.
  std::vector<uint32_t> keys_;
  std::vector<Blend> blends_;
  uint32_t overlooked_ = 0;
  int coarsenings_ = 0;
};

std::vector<Swatch> swatchesOf(const _RIMAGE& image, const ColorSystem::ColorContext& context) {
  const int width = image.rect.width();
  const ColorSystem::ColorConverter converter(context);
  RowReader reader(image, width);
  std::vector<uint8_t> rgb(3 * size_t(width));
  Census census;
  for (int y = 0; y <= image.rect.top; ++y) {
    require(converter.ConvertPixels(reader.read(rowOf(image.rect, y)), reader.format(), 0, rgb.data(), CLR_RGB, 0,
                                    width, 1));
    for (size_t i = 0; i < rgb.size(); i += 3) census.count(&rgb[i]);
  }
  return census.swatches();
}

// The extra weight fades with the distance from the colour.
void favor(std::span<Swatch> swatches, const Bgr& color, int weight) {
  constexpr double kReach = 64;
  for (Swatch& swatch : swatches) {
    const double closeness = std::max(1 - squaredDistance(swatch.color, color) / (kReach * kReach), 0.0);
    swatch.weight *= 1 + (weight - 1) * closeness;
  }
}

// A colour's place along lightness, blue to red, and magenta to green. Lightness counts half: a dither can mix the
// steps that a palette lacks, but not a missing hue.
template <class Color>
std::array<double, 3> axesOf(const Color& color) {
  const double blue = color[0], green = color[1], red = color[2];
  return {0.29 * (red + green + blue), 0.71 * (red - blue), 0.41 * (2 * green - red - blue)};
}

struct Group {
  explicit Group(std::span<Swatch> members) : swatches(members) {
    for (const Swatch& swatch : swatches) blend.add(swatch.color, swatch.weight);
    if (swatches.size() == 1) return;
    center = axesOf(std::array{blend.mean(0), blend.mean(1), blend.mean(2)});
    for (const Swatch& swatch : swatches) {
      for (int i = 0; i < 3; ++i) {
        const double offset = axesOf(swatch.color)[i] - center[i];
        errors[i] += swatch.weight * offset * offset;
      }
    }
  }

  double error() const { return errors[0] + errors[1] + errors[2]; }

  std::span<Swatch> swatches;
  Blend blend;
  std::array<double, 3> center{};
  std::array<double, 3> errors{};  // Squared, by axis.
};

// Cuts a group of several swatches at its centre, across the axis along which it is widest.
std::pair<Group, Group> halvesOf(const Group& group) {
  const auto axis = std::ranges::max_element(group.errors) - group.errors.begin();
  const auto isLower = [&](const Swatch& swatch) { return axesOf(swatch.color)[axis] <= group.center[axis]; };
  const std::span<Swatch> all = group.swatches;
  const auto cut = std::partition(all.begin(), all.end(), isLower);
  // Under extreme weights, rounding can put the centre at an end.
  const size_t lowerSize = std::clamp<size_t>(cut - all.begin(), 1, all.size() - 1);
  return {Group(all.first(lowerSize)), Group(all.subspan(lowerSize))};
}

__RPALETTE divide(std::span<Swatch> swatches, size_t count) {
  std::vector<Group> groups{Group(swatches)};
  while (groups.size() < std::min(count, swatches.size())) {
    Group& worst = *std::ranges::max_element(groups, {}, &Group::error);
    const auto [lower, upper] = halvesOf(worst);
    worst = lower;
    groups.push_back(upper);
  }
  __RPALETTE palette{};
  for (const Group& group : groups) appendEntry(palette, group.blend.color());
  return palette;
}

// Answers whether an entry moved.
bool refine(__RPALETTE& palette, std::span<const Swatch> swatches) {
  std::vector<Blend> blends(palette.count);
  for (const Swatch& swatch : swatches) blends[nearestEntry(palette, swatch.color)].add(swatch.color, swatch.weight);
  __RPALETTE moved{};
  for (int i = 0; i < palette.count; ++i)
    appendEntry(moved, blends[i].weight > 0 ? blends[i].color() : entryOf(palette, i));
  return !std::ranges::equal(std::exchange(palette, moved).entries, moved.entries);
}

}  // namespace
}  // namespace zeb

using namespace zeb;

__RPALETTE* RIPGetWeighedPaletteRImage(const _RIMAGE* image, int effort, int16_t count, int colorWeight,
                                       const CLR_COLORSPEC& color, int, int, int, int, const uint8_t*, int,
                                       const ColorSystem::ColorContext& context) {
  constexpr int kMostRefinements = 10;
  if (!image || lacksPalette(*image) || count < 1 || count > RIP_MAX_PALETTE_ENTRIES) return nullptr;
  if (effort != RIP_PALETTE_QUICK && effort != RIP_PALETTE_REFINED) return nullptr;

  return guard<__RPALETTE*>(nullptr, [&] {
    std::vector<Swatch> swatches = swatchesOf(*image, context);
    if (CLR_COLORSPEC rgb; colorWeight > 1 && WClrConvert::ConvertColorSpec(rgb, CLR_RGB, color, context)) {
      favor(swatches, bgrAt(rgb.GetRGB().data()), colorWeight);
    }
    __RPALETTE palette = divide(swatches, count);
    for (int round = 0; effort == RIP_PALETTE_REFINED && round < kMostRefinements; ++round) {
      if (!refine(palette, swatches)) break;
    }
    return new __RPALETTE(palette);
  });
}

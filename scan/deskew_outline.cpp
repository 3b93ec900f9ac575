// The skew of a dark original from its outline.
//
// A turned rectangle leaves a light right-angled triangle in each corner of the box around it. From a point on one of
// the box's sides, the distances to the dark, along the row and along the column, are the legs of a triangle of the
// same shape. Six such probes on each of a corner's two sides must agree before the corner is believed.

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

#include "scan/content.h"
#include "scan/deskew.h"
#include "scan/page.h"
#include "scan/window.h"

namespace zeb {
namespace {

constexpr int kLargestDisagreement = 3;

// ---- The box around the original ------------------------------------------------------------------------------------

void binarise(const Block& page) {
  constexpr int kLightestDark = 190;
  for (int y = page.rect.bottom; y <= page.rect.top; ++y) {
    for (uint8_t& sample : page.row(y)) sample = sample > kLightestDark ? 255 : 0;
  }
}

// The 5 x 5 median. Of samples that are 0 or 255, that is the majority.
OwnedBlock IMGDeskewMedianImage(const ConstBlock& page) {
  return filteredByTile(page, 2, [](const Block& out, int y, const PaddedRows& rows) {
    filterRow<2>(out, y, rows, [](const Window<2>& w) -> uint8_t {
      return RoundKernel{1, 1, 1, 1, 1, 1}.sumOver(w) > 12 * 255 ? 255 : 0;
    });
  });
}

// Moves each side in to the first line that holds both light and dark.
tagRECT tightened(const tagRECT& box, const ConstBlock& page) {
  const auto row = [&](int y) { return IMGDeskewIsContent(extremesOf(page, {box.left, y, box.right, y})); };
  const auto column = [&](int x) { return IMGDeskewIsContent(extremesOf(page, {x, box.top, x, box.bottom})); };
  const auto side = [](int from, int to, int step, auto test) {
    return findFirst(from, to, step, test).value_or(from);
  };
  return {side(box.left, box.right, +1, column), side(box.top, box.bottom, -1, row),
          side(box.right, box.left, -1, column), side(box.bottom, box.top, +1, row)};
}

// ---- One corner of the box ------------------------------------------------------------------------------------------

// The whole angle from 1 to 90 degrees whose sine is nearest.
int degreesOfSine(double sine) {
  int best = 90;
  double leastError = 2, radians = 0;
  for (int degrees = 1; degrees <= 90; ++degrees) {
    radians += kRadiansPerDegree;
    const double error = std::abs(sine - std::sin(radians));
    if (error < leastError) best = degrees;
    leastError = std::min(leastError, error);
  }
  return best;
}

// A side of the box, as seen from one of its ends: coordinates along a row, or along a column.
struct Side {
  // The first place after `from`, up to `to`, where `sampleAt` turns from light to dark.
  template <class SampleAt>
  std::optional<int> findDrop(int from, int to, SampleAt&& sampleAt) const {
    return findFirst(from + step, to, step, [&](int i) { return sampleAt(i) < sampleAt(i - step); });
  }

  // Without a drop, a side that ends lighter than it starts has no length, and an even one reaches to coordinate 0.
  template <class SampleAt>
  void findContact(SampleAt&& sampleAt) {
    contact = findDrop(start, end, sampleAt).value_or(sampleAt(end) > sampleAt(start) ? start : 0);
  }

  // The pixels from `from` to the first dark one, both counted.
  template <class SampleAt>
  std::optional<int> legFrom(int from, SampleAt&& sampleAt) const {
    constexpr int kOvershoot = 4;
    const int limit = step > 0 ? std::min(end, contact + kOvershoot) : std::max(end, contact - kOvershoot);
    const std::optional<int> drop = findDrop(from, limit, sampleAt);
    return drop ? std::optional((*drop - from) * step + 1) : std::nullopt;
  }

  int extent() const { return (contact - start) * step; }

  int start;
  int end;
  int step;
  int contact = 0;  // Where the original touches it.
};

class Corner {
 public:
  Corner(const ConstBlock& page, Side across, Side up) : page_(page), across_(across), up_(up) {
    across_.findContact([&](int x) { return *page_.at(x, up_.start); });
    up_.findContact([&](int y) { return *page_.at(across_.start, y); });
  }

  std::optional<int> angle() const {
    std::optional<int> vertical, horizontal;
    if (!probeAlong(up_, vertical, [&](int y) { return angleAt(across_.start, y); }) ||
        !probeAlong(across_, horizontal, [&](int x) { return angleAt(x, up_.start); })) {
      return std::nullopt;
    }
    if (!vertical || !horizontal) return vertical ? vertical : horizontal;
    if (std::abs(*vertical - *horizontal) > kLargestDisagreement) return std::nullopt;
    return (*vertical + *horizontal) / 2;
  }

 private:
  // False if the side shows that there is no triangle here. Else `mean` is set, if the probes have room and agree.
  template <class Probe>
  static bool probeAlong(const Side& side, std::optional<int>& mean, Probe&& probe) {
    constexpr int kShortestSide = 4, kProbes = 6;
    if (side.extent() < kShortestSide) return false;
    const int spacing = side.extent() / (kProbes + 2);
    if (spacing < 2) return true;

    std::array<int, kProbes> angles;
    for (int i = 0; i < kProbes; ++i) {
      const std::optional<int> angle = probe(side.start + (i + 1) * spacing * side.step);
      if (!angle) return false;
      angles[i] = *angle;
    }
    const auto [least, most] = std::ranges::minmax(angles);
    if (most - least <= kLargestDisagreement) mean = std::reduce(angles.begin(), angles.end()) / kProbes;
    return true;
  }

  std::optional<int> angleAt(int x, int y) const {
    const std::optional<int> width = across_.legFrom(x, [&](int column) { return *page_.at(column, y); });
    const std::optional<int> height = up_.legFrom(y, [&](int row) { return *page_.at(x, row); });
    if (!width || !height) return std::nullopt;

    // The hypotenuse is the original's top or bottom edge when it is flat, and one of its sides when it is steep.
    const int slope = degreesOfSine(*height / std::hypot(*height, *width));
    return (slope < 45 ? -slope : 90 - slope) * across_.step * up_.step;
  }

  ConstBlock page_;
  Side across_;
  Side up_;
};

// The corner from which the box's sides run in these directions.
template <int Across, int Up>
std::optional<int> cornerAngle(const ConstBlock& page, const tagRECT& box) {
  const auto side = [](int low, int high, int step) {
    return step > 0 ? Side{low, high, step} : Side{high, low, step};
  };
  return Corner(page, side(box.left, box.right, Across), side(box.bottom, box.top, Up)).angle();
}

// Anticlockwise from the bottom left.
constexpr auto IMGDeskewCornerAngle1 = cornerAngle<+1, +1>;
constexpr auto IMGDeskewCornerAngle2 = cornerAngle<-1, +1>;
constexpr auto IMGDeskewCornerAngle3 = cornerAngle<-1, -1>;
constexpr auto IMGDeskewCornerAngle4 = cornerAngle<+1, -1>;

}  // namespace

std::optional<int> outlineAngle(const _RIMAGE* page) {
  const OwnedBlock clean = despeckled(page);
  const ContentEdges edges = findContent(clean, IMGDeskewIsContent);
  if (!edges.isComplete()) return std::nullopt;
  constexpr int kInset = 2;
  const tagRECT rough{*edges.left + kInset, *edges.top - kInset, *edges.right - kInset, *edges.bottom + kInset};
  if (RIPIsRRectEmpty(rough)) return std::nullopt;

  binarise(clean);
  const OwnedBlock shape = IMGDeskewMedianImage(clean);
  const tagRECT box = tightened(rough, shape);

  for (const auto angleOf :
       {IMGDeskewCornerAngle1, IMGDeskewCornerAngle2, IMGDeskewCornerAngle3, IMGDeskewCornerAngle4}) {
    if (const std::optional<int> angle = angleOf(shape, box)) return angle;
  }
  return std::nullopt;
}

}  // namespace zeb

// The skew of a page from its text.
//
// Parallel lines are laid over a two-inch window at each whole angle. When they run with the text, some cross many
// letters and the others none, so the angle at which their counts vary most is the text's. The same is tried with
// upright lines, for a page that lies on its side. Windows are taken busiest first, until one gives a clear answer.

#include <zebplatform/support/handles.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <numeric>
#include <span>
#include <vector>

#include "scan/deskew.h"

namespace zeb {
namespace {

constexpr int kSteepest = 45;

// A part of a one-bit image that starts at a whole byte.
struct Bitmap {
  bool isWhite(int x, int y) const { return row(y)[x / 8] << x % 8 & 0x80; }
  const uint8_t* row(int y) const { return data + std::ptrdiff_t{y} * stride; }

  const uint8_t* data;
  int stride;
  int width;
  int height;
};

// ---- The angle of one window ----------------------------------------------------------------------------------------

// How often a line passes from white to black. `placeAt(i)` is where it crosses row or column i, of `length`.
template <class PlaceAt, class IsWhite>
int countStrokes(int length, int breadth, PlaceAt&& placeAt, IsWhite&& isWhite) {
  int strokes = 0;
  bool wasWhite = true;
  for (int i = 0; i < length; ++i) {
    const int place = static_cast<int>(placeAt(i));
    if (place < 0 || place >= breadth) continue;
    const bool white = isWhite(i, place);
    strokes += wasWhite && !white;
    wasWhite = white;
  }
  return strokes;
}

// The variance of the counts of the lines that cut the offsets from `first` to `last` into equal strips.
template <class Count>
double varianceOver(double first, double last, int strips, Count&& countAt) {
  std::vector<int> counts;
  const double spacing = (last - first) / strips;
  for (double offset = first + spacing; offset < last; offset += spacing) counts.push_back(countAt(offset));
  if (counts.empty()) return 0;

  const double lines = static_cast<double>(counts.size());
  const double mean = std::reduce(counts.begin(), counts.end()) / lines;
  double squares = 0;
  for (const int count : counts) squares += (count - mean) * (count - mean);
  return squares / lines;
}

double varianceOfLevelLines(const Bitmap& bits, double sine, double cosine) {
  const double rise = bits.width * sine, span = bits.height * cosine;
  const double first = sine > 0 ? -rise : 0, last = sine > 0 ? span : span - rise;
  return varianceOver(first, last, std::min(bits.height, 20), [&](double offset) {
    return countStrokes(
        bits.width, bits.height, [&](int x) { return (x * sine + offset) / cosine; },
        [&](int x, int y) { return bits.isWhite(x, y); });
  });
}

double varianceOfUprightLines(const Bitmap& bits, double sine, double cosine) {
  const double lean = bits.height * sine, span = bits.width * cosine;
  const double first = sine < 0 ? -span : -lean - span, last = sine < 0 ? -lean : 0;
  return varianceOver(first, last, std::min(bits.width, 30), [&](double offset) {
    return countStrokes(
        bits.height, bits.width, [&](int y) { return (-offset - y * sine) / cosine; },
        [&](int y, int x) { return bits.isWhite(x, y); });
  });
}

struct Peak {
  bool isClear() const { return prominence > 1.2; }

  int angle;
  double prominence;  // The largest variance over the mean one.
};

Peak findPeak(const Bitmap& bits, double (*varianceAt)(const Bitmap&, double sine, double cosine)) {
  std::array<double, 2 * kSteepest + 1> variances;
  double radians = -std::numbers::pi / 4;
  for (double& variance : variances) {
    variance = varianceAt(bits, std::sin(radians), std::cos(radians));
    radians += kRadiansPerDegree;
  }
  const auto largest = std::ranges::max_element(variances);
  const double mean = std::accumulate(variances.begin(), variances.end(), 0.0) / variances.size();
  return {static_cast<int>(largest - variances.begin()) - kSteepest, mean > 0 ? *largest / mean : 0};
}

std::optional<int> IMGDeskewProjectionAngle(const Bitmap& bits) {
  const Peak level = findPeak(bits, varianceOfLevelLines), upright = findPeak(bits, varianceOfUprightLines);
  if (level.isClear() && level.prominence > upright.prominence) return level.angle;
  if (!upright.isClear() || upright.prominence == level.prominence) return std::nullopt;
  if (!level.isClear()) return upright.angle;
  return upright.angle > 0 ? upright.angle - 90 : upright.angle + 90;
}

// ---- Choosing the window --------------------------------------------------------------------------------------------

// How often the rows, which start from white, change between black and white. The window is whole bytes wide.
int countChanges(const Bitmap& window) {
  int changes = 0;
  for (int y = 0; y < window.height; ++y) {
    unsigned pixels = 1;
    for (const uint8_t byte : std::span(window.row(y), window.width / 8)) {
      pixels = pixels << 8 | byte;
      changes += std::popcount((pixels ^ pixels >> 1) & 0xFF);
    }
  }
  return changes;
}

struct Candidate {
  Bitmap window;
  int changes;
};

// Blank ones are left out.
std::vector<Candidate> windowsBusiestFirst(const Bitmap& page, int side) {
  constexpr int kGrain = 32;
  const int width = std::min(side, page.width) / kGrain * kGrain,
            height = std::min(side / kGrain * kGrain, page.height);
  std::vector<Candidate> candidates;
  if (width == 0) return candidates;

  for (int x = 0; x + width <= page.width; x += width) {
    for (int y = 0; y + height <= page.height; y += height) {
      const Bitmap window{page.row(y) + x / 8, page.stride, width, height};
      if (const int changes = countChanges(window)) candidates.push_back({window, changes});
    }
  }
  std::ranges::stable_sort(candidates, std::greater(), &Candidate::changes);
  return candidates;
}

std::optional<int> IMGDeskewTextAngleBW(_RIMAGE* image) {
  constexpr double kWindowInches = 2, kPerDpi = RIP_RESOLUTION_PER_DPI;
  const Bitmap page{RIPGetImageDataPtr(image, 0, 0), RIPGetBytesPerLine(image), RIPGetWidth(image),
                    RIPGetHeight(image)};
  const double hDpi = RIPGetHRes(image) / kPerDpi, vDpi = RIPGetVRes(image) / kPerDpi;
  if (page.width / hDpi < kWindowInches && page.height / vDpi < kWindowInches) return IMGDeskewProjectionAngle(page);

  for (const Candidate& candidate : windowsBusiestFirst(page, static_cast<int>(kWindowInches * hDpi))) {
    if (const std::optional<int> angle = IMGDeskewProjectionAngle(candidate.window)) return angle;
  }
  return std::nullopt;
}

}  // namespace

std::optional<int> IMGDeskewTextAngle(const _RIMAGE* page) {
  constexpr int kDarkestWhite = 128;
  const int width = RIPGetWidth(page), height = RIPGetHeight(page);
  const ImageHandle bits = makeImage(R_IMG_BW, width, height, RIP_ONE_BLOCK, RIPGetHRes(page), RIPGetVRes(page));
  require(RIPSetBWImgFromGrayImg(bits.get(), 0, 0, page, 0, 0, width, height, kDarkestWhite));
  return IMGDeskewTextAngleBW(bits.get());
}

}  // namespace zeb

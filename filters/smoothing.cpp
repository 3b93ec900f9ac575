// The 3x3 filters that move a sample toward, or away from, some mean of its window.

#include <zebimg/effects/filters.h>

#include <algorithm>
#include <array>
#include <functional>
#include <span>

#include "arithmetic/median.h"
#include "filters/blend.h"
#include "filters/stepped_root.h"
#include "filters/three_by_three.h"

namespace zeb {
namespace {

// Truncates toward zero. The product wraps around in 16 bits, which only psychedelic's is large enough to do.
int16_t percentOf(int16_t value, int16_t percent) { return static_cast<int16_t>(value * percent) / 100; }

uint8_t changedBy(uint8_t sample, int16_t change) { return saturate(static_cast<int16_t>(sample + change)); }

template <int Count>
uint8_t meanOf(uint16_t sum) {
  return static_cast<uint8_t>(sum / Count);
}

// Smooth and soften weigh the window as a column kernel times a row kernel, both (1, Middle, 1), so each column's sum
// is made once and shared by the three windows that hold it; smooth then adds the centre once more. The row is taken in
// chunks, whose column sums fit on the stack. The rows may lie apart from the pixels beside their ends, whose columns
// are summed on their own.
template <int Middle, class Rule>
void mapSeparableSums(std::span<uint8_t> line, const RowInPlace& belowRow, const RowInPlace& centreRow,
                      const RowInPlace& aboveRow, std::ptrdiff_t planes, Rule rule) {
  constexpr std::ptrdiff_t kChunk = 512, kSide = sizeof(RowInPlace::before);
  const std::ptrdiff_t size = std::ssize(line);
  const uint8_t* const below = belowRow.samples;
  const uint8_t* const centre = centreRow.samples;
  const uint8_t* const above = aboveRow.samples;
  uint8_t* const out = line.data();
  std::array<uint16_t, kChunk + 2 * 4> columns;
  const auto columnsOf = [](uint16_t* sums, const uint8_t* b, const uint8_t* c, const uint8_t* a, std::ptrdiff_t n) {
    for (std::ptrdiff_t i = 0; i < n; ++i) sums[i] = static_cast<uint16_t>(b[i] + Middle * c[i] + a[i]);
  };

  for (std::ptrdiff_t start = 0; start < size; start += kChunk) {
    // columns[i] is that of sample first + i.
    const std::ptrdiff_t count = std::min(kChunk, size - start), first = start - planes, end = start + count + planes;
    const std::ptrdiff_t from = std::max<std::ptrdiff_t>(first, 0), to = std::min(end, size);
    if (first < 0) {
      columnsOf(columns.data(), belowRow.before + kSide - planes, centreRow.before + kSide - planes,
                aboveRow.before + kSide - planes, planes);
    }
    columnsOf(columns.data() + (from - first), below + from, centre + from, above + from, to - from);
    if (end > size) columnsOf(columns.data() + (size - first), belowRow.after, centreRow.after, aboveRow.after, planes);

    for (std::ptrdiff_t i = 0; i < count; ++i) {
      const auto sum = static_cast<uint16_t>(columns[i] + Middle * columns[i + planes] + columns[i + 2 * planes]);
      out[start + i] = rule(sum, centre[start + i]);
    }
  }
}

ZEB_HOT_LOOP void IMGCnvSmoothRow(std::span<uint8_t> out, const RowInPlace& below, const RowInPlace& centre,
                                  const RowInPlace& above, int planes, const CNVPARAMS& params) {
  mapSeparableSums<1>(out, below, centre, above, planes, [level = params.level](uint16_t sum, uint8_t sample) {
    return static_cast<uint8_t>(sample + percentOf(meanOf<10>(sum + sample) - sample, level));
  });
}

ZEB_HOT_LOOP void IMGCnvSoftenRow(std::span<uint8_t> out, const RowInPlace& below, const RowInPlace& centre,
                                  const RowInPlace& above, int planes, const CNVPARAMS& params) {
  mapSeparableSums<2>(out, below, centre, above, planes, [level = params.level](uint16_t sum, uint8_t sample) {
    return static_cast<uint8_t>(sample + percentOf(meanOf<16>(sum) - sample, level));
  });
}

// Of the four lines through the centre, the mean whose distance from the centre is best. Ties go to the earlier line.
template <class IsBetter>
uint8_t bestLineMean(const Nine& w, IsBetter isBetter) {
  uint8_t best = meanOf<3>(w.upperLeft + w.centre + w.lowerRight);
  const auto consider = [&](uint8_t oneEnd, uint8_t otherEnd) {
    const uint8_t mean = meanOf<3>(oneEnd + w.centre + otherEnd);
    best = isBetter(distance(mean, w.centre), distance(best, w.centre)) ? mean : best;
  };
  consider(w.above, w.below);
  consider(w.lowerLeft, w.upperRight);
  consider(w.left, w.right);
  return best;
}

ZEB_HOT_LOOP void IMGCnvDirectionalSmoothLine(const Line& line, const CNVPARAMS& params) {
  mapWindows(line, [level = params.level](const Nine& w) {
    return w.centre + percentOf(bestLineMean(w, std::less{}) - w.centre, level);
  });
}

ZEB_HOT_LOOP void IMGCnvDirectionalSharpenLine(const Line& line, const CNVPARAMS& params) {
  mapWindows(line, [level = params.level](const Nine& w) {
    return changedBy(w.centre, percentOf(w.centre - bestLineMean(w, std::greater{}), level));
  });
}

// A little more than a ninth. The results are defined with this factor.
int roughNinth(int value) { return value * 114 >> 10; }

int deviationOf(const Nine& w, uint8_t mean) {
  const auto square = [&](uint8_t sample) { return static_cast<uint16_t>((sample - mean) * (sample - mean)); };
  return steppedRoot(roughNinth(square(w.upperLeft) + square(w.above) + square(w.upperRight) + square(w.left) +
                                square(w.centre) + square(w.right) + square(w.lowerLeft) + square(w.below) +
                                square(w.lowerRight)));
}

// The level is in 256ths. A deviation of 1 damps the detail away entirely, and so must one of 0.
ZEB_HOT_LOOP void IMGCnvAdaptiveUnsharpLine(const Line& line, const CNVPARAMS& params) {
  mapWindows(line, [level = params.level](const Nine& w) {
    const auto mean = static_cast<uint8_t>(roughNinth(w.sum()));
    const int detail = w.centre - mean;
    const auto damping = static_cast<int>(detail / static_cast<float>(std::max(deviationOf(w, mean), 1)));
    return changedBy(w.centre, (detail - damping) * level >> 8);
  });
}

ZEB_HOT_LOOP void IMGCnvPsychedelicLine(const Line& line, const CNVPARAMS& params) {
  mapWindows(line, [level = params.level](const Nine& w, uint8_t meanWeight) {
    return changedBy(w.centre, percentOf(meanWeight * meanOf<9>(w.sum()) - w.sum() + w.centre, level));
  });
}

void IMGCnvRemoveNoiseLine(const Line& line, const CNVPARAMS& params) {
  medianOfNine(line.out, line.window.row(-1), line.window.row(0), line.window.row(1), line.planes);
  undoSmallChanges(line.out, line.window.row(0), params.level);
}

template <class LineProc>
IMGMAPPARAMS* prepareLines(IMG_EFFECT kind, unsigned imageType, LineProc lineProc, int level) {
  return prepare(kind, imageType, [&](PreparedEffect& effect) { IMGCnvCreateParams(effect, lineProc, level); });
}

}  // namespace
}  // namespace zeb

using namespace zeb;

IMGMAPPARAMS* IMGCnvSmoothPrep(unsigned imageType, int level) {
  return prepareLines(IMG_EFFECT_SMOOTH, imageType, IMGCnvSmoothRow, std::clamp(level, 0, 100));
}

IMGMAPPARAMS* IMGCnvSoftenPrep(unsigned imageType, int level) {
  return prepareLines(IMG_EFFECT_SOFTEN, imageType, IMGCnvSoftenRow, std::clamp(level, 1, 100));
}

IMGMAPPARAMS* IMGCnvDirectionalSmoothPrep(unsigned imageType, int level) {
  return prepareLines(IMG_EFFECT_DIRECTIONAL_SMOOTH, imageType, IMGCnvDirectionalSmoothLine, std::clamp(level, 0, 100));
}

IMGMAPPARAMS* IMGCnvDirectionalSharpenPrep(unsigned imageType, int level) {
  return prepareLines(IMG_EFFECT_DIRECTIONAL_SHARPEN, imageType, IMGCnvDirectionalSharpenLine,
                      std::clamp(level, 0, 100));
}

IMGMAPPARAMS* IMGCnvAdaptiveUnsharpPrep(unsigned imageType, int level) {
  return prepareLines(IMG_EFFECT_ADAPTIVE_UNSHARP, imageType, IMGCnvAdaptiveUnsharpLine,
                      std::clamp(level, 1, 100) * 256 / 100);
}

IMGMAPPARAMS* IMGCnvPsychedelicPrep(unsigned imageType, int level) {
  return prepare(IMG_EFFECT_PSYCHEDELIC, imageType, [&](PreparedEffect& effect) {
    CNVPARAMS& params = IMGCnvCreateParams(effect, IMGCnvPsychedelicLine, std::clamp(level, 1, 255));
    // The mean is left out on the third plane, and on a lone one.
    if (effect.planes > 1) params.planeValue = {9, 9, 0, 9};
  });
}

IMGMAPPARAMS* IMGCnvRemoveNoisePrep(unsigned imageType, int threshold, int automatic) {
  return prepareLines(IMG_EFFECT_REMOVE_NOISE, imageType, IMGCnvRemoveNoiseLine,
                      automatic ? 0 : std::clamp(threshold, 0, 255));
}

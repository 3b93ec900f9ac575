// Scan background: print becomes black and paper white.
//
// Both methods start from how bright the paper is in short blocks of each row. One thresholds every block by its own
// class, and so follows stains and shadows; the other counts the classes of a whole tile group and picks one threshold.

#include <zebimg/effects/scan.h>

#include <numeric>

#include "engine/prepared.h"
#include "scan/paper_classes.h"
#include "scan/window.h"

namespace zeb {
namespace {

enum Word { kMode = 1, kLevel = 2 };

constexpr int64_t kNeutralLevel = 50;

// Samples above a threshold are paper, so one of -1 makes all white and one of 255 all black.
int16_t toThreshold(int64_t value) { return static_cast<int16_t>(std::clamp<int64_t>(value, -1, 255)); }

// The level shifts the threshold, and in the outer quarters of its range also draws it toward all black or all white.
int16_t thresholdAtLevel(int base, int level) {
  constexpr int kQuarter = 25;
  if (level == 100) return -1;
  const int64_t shift = kNeutralLevel - level;
  int64_t threshold = saturate(base + shift);
  if (shift > kQuarter) threshold += (shift - kQuarter) * (255 - threshold) / kQuarter;
  if (shift < -kQuarter) threshold += (shift + kQuarter) * threshold / kQuarter;
  return saturate(threshold);
}

// Calls `first(y)` for all rows and then `second(y)` for all rows, as one job.
template <class First, class Second>
int inTwoPasses(const tagRECT& rect, const IMGPROGRESS* progress, First&& first, Second&& second) {
  return forEachStep(rect.bottom, rect.top + rect.height(), progress,
                     [&](int step) { step <= rect.top ? first(step) : second(step - rect.height()); });
}

// ---- A threshold for each block -------------------------------------------------------------------------------------

template <int Planes>
ZEB_HOT_LOOP void takePlane(std::span<uint8_t> plane, const uint8_t* __restrict pixels) {
  for (size_t x = 0; x < plane.size(); ++x) plane[x] = pixels[x * Planes];
}

template <int Planes>
ZEB_HOT_LOOP void IMGScanBkgndThreshold(uint8_t* __restrict pixels, std::span<const uint8_t> plane,
                                        const int16_t* thresholds) {
  for (size_t x = 0; x < plane.size(); ++x) pixels[x * Planes] = plane[x] > thresholds[x] ? 255 : 0;
}

// One smoothed plane of a tile group, and the thresholds that it calls for.
class BlockThresholds {
 public:
  BlockThresholds(const tagRECT& group, int level)
      : samples_(group, 1),
        classifier_(group.width(), kBlockWidth, {12, 16}),
        level_(level),
        thresholds_(group.width()) {}

  /// All rows are to be filled before the first thresholds are asked for.
  std::span<uint8_t> row(int y) const { return samples_.row(y); }

  /// One for each column. Rows are asked for in order.
  const int16_t* thresholdsOfRow(int y) {
    int x = 0;
    for (int paper : classifier_.classify(row(y).data())) {
      // A block that is darker than the last is either darker paper or the inside of some heavy print.
      if (paper < lastClass_ && paper < kLightPaper) {
        if (classAhead(x, y) - paper > kClassTolerance) {
          paper = lastClass_;
        } else {
          setThresholds(x + 1 - 2 * kBlockWidth, x, toThreshold(paper + kNeutralLevel - level_));
        }
      }
      setThresholds(x, x + kBlockWidth, thresholdAtLevel(paper, level_));
      lastClass_ = paper;
      x += kBlockWidth;
    }
    return thresholds_.data();
  }

 private:
  static constexpr int kBlockWidth = 30;
  static constexpr int kLightPaper = 120;
  static constexpr int kClassTolerance = 16;

  void setThresholds(int begin, int end, int16_t threshold) {
    std::fill(thresholds_.begin() + std::max(begin, 0), thresholds_.begin() + std::min(end, samples_.rect.width()),
              threshold);
  }

  // The paper's class for two blocks along the row from column x, and for one block up a diagonal.
  int classAhead(int x, int y) const {
    const int width = samples_.rect.width();
    const int start = x + 4 < width - 1 ? x + 4 : std::max(x - 1, 0);
    const int columns = std::min(width - start - 2, 2 * kBlockWidth);
    const int rows = std::min(samples_.rect.top - y - 1, kBlockWidth);

    uint8_t brightest = 1;
    for (int i = 0; i < columns; ++i) brightest = std::max(brightest, row(y)[start + i]);
    for (int i = 0; i < rows; ++i) {
      brightest = std::max(brightest, row(y + i)[start + std::min(i, std::max(columns - 1, 0))]);
    }
    return paperClassOf(brightest - 1);
  }

  OwnedBlock samples_;
  PaperClassifier classifier_;
  int level_;
  int lastClass_ = 0;  // It carries over from the end of one row to the start of the next.
  std::vector<int16_t> thresholds_;
};

void IMGScanBkgndFilter(const Block& out, int y, const PaddedRows& rows, RoundKernelRows& kernel) {
  constexpr int kSumOfWeights = 585;
  kernel.filterRow(out, y, rows, [](int sum) { return saturate(sum / kSumOfWeights); });
}

template <int Planes>
int thresholdByBlock(const TileGroup& group, const IMGPROGRESS* progress, int level) {
  const PaddedRows rows = trailingRows(group, 2);
  RoundKernelRows kernel({205, 111, 70, -28, -25, -8}, group.dst);
  std::vector<BlockThresholds> planes;
  for (int p = 0; p < Planes; ++p) planes.emplace_back(group.dst.rect, level);

  const auto smooth = [&](int y) {
    IMGScanBkgndFilter(group.dst, y, rows, kernel);
    for (int p = 0; p < Planes; ++p) takePlane<Planes>(planes[p].row(y), &group.dst.row(y)[p]);
  };
  const auto threshold = [&](int y) {
    for (int p = 0; p < Planes; ++p) {
      IMGScanBkgndThreshold<Planes>(&group.dst.row(y)[p], planes[p].row(y), planes[p].thresholdsOfRow(y));
    }
  };
  return inTwoPasses(group.dst.rect, progress, smooth, threshold);
}

// ---- One threshold for the tile group -------------------------------------------------------------------------------

using ClassCounts = std::array<int, kHighestPaperClass + 1>;

// The commonest of the classes of light paper, which is then struck out. The lighter one wins a tie.
int takePeak(ClassCounts& counts) {
  constexpr int kLight[] = {160, 132, 128, 120};
  const int peak = *std::ranges::max_element(kLight, {}, [&](int paper) { return counts[paper]; });
  counts[peak] = 0;
  return peak;
}

int thresholdFor(ClassCounts counts) {
  constexpr int kLightestDark = 64, kDim = 80, kForDarkPaper = 50, kBelowPaper = 20;
  const int total = std::reduce(counts.begin(), counts.end());
  const int dark = std::reduce(counts.begin(), counts.begin() + kLightestDark + 1);
  if (dark * 100 >= total && (dark + counts[kDim]) * 10 >= total) return kForDarkPaper;

  const int first = takePeak(counts), second = takePeak(counts);
  return (first < second ? first : (first + second) / 2) - kBelowPaper;
}

int thresholdByTile(const TileGroup& group, const IMGPROGRESS* progress, int level) {
  const PaddedRows rows = centredRows(group);
  PaperClassifier classifier(group.dst.rect.width(), 16, {28, 32});
  ClassCounts counts{};
  int16_t threshold = 0;

  const auto count = [&](int y) {
    for (const int paper : classifier.classify(rows[y])) ++counts[paper];
    if (y == group.dst.rect.top) threshold = thresholdAtLevel(thresholdFor(counts), level);
  };
  const auto sharpenAndThreshold = [&](int y) {
    filterRow<1>(group.dst, y, rows, [threshold](const Window<1>& w) -> uint8_t {
      const auto sharpened = static_cast<int16_t>(w.centre() - static_cast<int16_t>(2 * w.excessOfNine()) / 25);
      return saturate(sharpened) > threshold ? 255 : 0;
    });
  };
  return inTwoPasses(group.dst.rect, progress, count, sharpenAndThreshold);
}

int cleanBackground(const TileGroup& group, const EFFECT_DATA&, IMGPROGRESS* progress, IMGMAPPARAMS& effect) {
  const int level = effect.effectWords[kLevel];
  if (effect.effectWords[kMode] != IMG_BACKGROUND_BY_BLOCK) return thresholdByTile(group, progress, level);
  return withPlanes(effect.planes, [&]<int Planes>() { return thresholdByBlock<Planes>(group, progress, level); });
}

constexpr IMGROWPROC IMGScanBkgndRows = rowWorker<cleanBackground>;

}  // namespace
}  // namespace zeb

using namespace zeb;

IMGMAPPARAMS* IMGScanBkgndPrep(unsigned imageType, int mode, int level) {
  return prepare(IMG_EFFECT_SCAN_BACKGROUND, imageType, [&](PreparedEffect& effect) {
    effect.refuseUnless(hasByteSamples(imageType));
    effect.effectWords[kMode] = mode;
    effect.effectWords[kLevel] = level;
    effect.effectWords[IMG_MARGIN_WORD] = mode == IMG_BACKGROUND_BY_BLOCK ? 4 : 0;
    effect.rowProc = IMGScanBkgndRows;
    effect.srcRectProc = IMGSourceRectWithMargin;
  });
}

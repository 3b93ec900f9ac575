// Finding where the print on a page begins, by testing whole rows and columns from the outside in.
#pragma once

#include <zebplatform/support/block.h>

#include <optional>

namespace zeb {

/// The brightest and darkest sample of a line, each with the best of those that did not set a new record.
struct LineExtremes {
  int brightest = 0;
  int nextBrightest = 0;
  int darkest = 255;
  int nextDarkest = 255;
};

/// Those of a row or a column of a grey page. The line may be empty.
LineExtremes extremesOf(const ConstBlock& page, const tagRECT& line);

/// Whether a line holds both paper and print. The two differ in how dark a line may be and still count.
bool IMGScanAutoCropIsContent(const LineExtremes& line);
bool IMGDeskewIsContent(const LineExtremes& line);

/// The first index from `first` to `last`, in steps of 1 or -1, that passes the test.
template <class Test>
std::optional<int> findFirst(int first, int last, int step, Test&& test) {
  for (int i = first; (last - i) * step >= 0; i += step) {
    if (test(i)) return i;
  }
  return std::nullopt;
}

/// The scanner's own frame and its shadows are expected within this many pixels of the left, bottom and top edges.
inline constexpr int kFrameColumns = 20;
inline constexpr int kFrameRows = 8;

/// The outermost columns and rows with content, as far as they were found.
struct ContentEdges {
  bool isComplete() const { return left && top && right && bottom; }

  std::optional<int> left, top, right, bottom;
};

/// Searches a grey page whose bottom-left pixel is (0, 0).
ContentEdges findContent(const ConstBlock& page, bool (*isContent)(const LineExtremes&));

}  // namespace zeb

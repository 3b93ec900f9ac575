#include "scan/content.h"

#include <algorithm>

namespace zeb {
namespace {

// An extreme that is further than this from the next is a speck, and is set aside.
constexpr int kSpeckGap = 50;

int brightnessOf(const LineExtremes& line) {
  const bool isSpeck = line.brightest - line.nextBrightest > kSpeckGap;
  return (isSpeck ? line.nextBrightest : (line.brightest + line.nextBrightest) / 2) - 30;
}

// On a scale of twice the samples'.
int darknessOf(const LineExtremes& line) {
  const bool isSpeck = line.nextDarkest - line.darkest > kSpeckGap;
  return (isSpeck ? line.nextDarkest : line.darkest) + line.nextDarkest - 60;
}

// The brighter the paper, the lighter the print may be.
bool hasPrintOnPaper(const LineExtremes& line, int tooDarkForPaper) {
  const struct {
    int brightnessAbove, darknessBelow;
  } bounds[] = {{208, 320}, {192, 280}, {176, 256}, {160, 160},           {144, 128},
                {128, 96},  {112, 90},  {96, 80},   {tooDarkForPaper, 64}};
  for (const auto& bound : bounds) {
    if (brightnessOf(line) > bound.brightnessAbove) return darknessOf(line) < bound.darknessBelow;
  }
  return false;
}

// A line only counts if the third one further in does too.
template <class Test>
std::optional<int> findConfirmed(int first, int last, int step, Test&& test) {
  return findFirst(first, last, step, [&](int i) { return test(i) && test(i + 3 * step); });
}

}  // namespace

LineExtremes extremesOf(const ConstBlock& page, const tagRECT& line) {
  LineExtremes found;
  for (int y = line.bottom; y <= line.top; ++y) {
    for (int x = line.left; x <= line.right; ++x) {
      const int sample = *page.at(x, y);
      if (sample >= found.darkest) found.nextDarkest = std::min(found.nextDarkest, sample);
      if (sample <= found.brightest) found.nextBrightest = std::max(found.nextBrightest, sample);
      found.darkest = std::min(found.darkest, sample);
      found.brightest = std::max(found.brightest, sample);
    }
  }
  return found;
}

bool IMGScanAutoCropIsContent(const LineExtremes& line) { return hasPrintOnPaper(line, 40); }
bool IMGDeskewIsContent(const LineExtremes& line) { return hasPrintOnPaper(line, 32); }

ContentEdges findContent(const ConstBlock& page, bool (*isContent)(const LineExtremes&)) {
  const int lastColumn = page.rect.right, lastRow = page.rect.top;
  ContentEdges edges;

  const auto rowHasContent = [&](int y) { return isContent(extremesOf(page, {kFrameColumns, y, lastColumn, y})); };
  edges.bottom = findConfirmed(kFrameRows, lastRow - kFrameRows, +1, rowHasContent);
  edges.top = findConfirmed(lastRow - kFrameRows, kFrameRows + 1, -1, rowHasContent);
  if (!edges.bottom || !edges.top) return edges;

  const auto columnHasContent = [&](int x) { return isContent(extremesOf(page, {x, *edges.top, x, *edges.bottom})); };
  edges.left = findConfirmed(kFrameColumns, lastColumn - 8, +1, columnHasContent);
  edges.right = findConfirmed(lastColumn, kFrameColumns + 1, -1, columnHasContent);
  return edges;
}

}  // namespace zeb

/*
 * Sorts the blocks of a row into paper classes by their brightest sample, with a bonus where
 * nothing dark is near. Rows must come in order, since each call also uses the ranges left by the
 * one before.
 */
#include "scan/paper_classes.h"

#include <algorithm>
#include <utility>

namespace zeb {
namespace {

constexpr int kWhite = 132, kNearlyWhite = 128;
constexpr int kDarkestBarePaper = 176;

}  // namespace

int paperClassOf(int brightest) {
  static constexpr uint8_t kBySixteens[] = {32, 32, 32, 32,  32,           32,     40,     44,
                                            48, 64, 80, 120, kNearlyWhite, kWhite, kWhite, kWhite};
  return kBySixteens[brightest / 16];
}

// A last, narrower block counts too: width 100 in blocks of 16 makes 7. classes_ takes its size
// from previousRow_, which must be initialised first.
PaperClassifier::PaperClassifier(int width, int blockWidth, Bonus bonus)
    : width_(width),
      blockWidth_(blockWidth),
      bonus_(bonus),
      previousRow_((width + blockWidth - 1) / blockWidth),
      classes_(previousRow_.size()) {}

std::span<const uint8_t> PaperClassifier::classify(const uint8_t* row) {
  Range toTheLeft;
  for (int block = 0, x = 0; x < width_; ++block) {
    Range own;
    for (const int end = std::min(x + blockWidth_, width_); x < end; ++x) own = own.joined({row[x], row[x]});
    // Only the block's own range is kept for the next row, so the reach stays one row back and one
    // block left.
    const Range twoRows = own.joined(std::exchange(previousRow_[block], own));
    classes_[block] = static_cast<uint8_t>(classOf(twoRows.joined(std::exchange(toTheLeft, twoRows))));
  }
  return classes_;
}

PaperClassifier::Range PaperClassifier::Range::joined(Range other) const {
  return {std::min(darkest, other.darkest), std::max(brightest, other.brightest)};
}

int PaperClassifier::classOf(Range range) const {
  const int plain = paperClassOf(range.brightest);
  // Past this test the brightest is at least 176 too, and from 176 to 191 the class is 120, which
  // earns no bonus.
  if (range.darkest < kDarkestBarePaper) return plain;
  return plain + (plain == kWhite ? bonus_.white : plain == kNearlyWhite ? bonus_.nearlyWhite : 0);
}

}  // namespace zeb

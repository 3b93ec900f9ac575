// How bright the paper is along the rows of a page, block by block. A block's class is the threshold that suits it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace zeb {

inline constexpr int kHighestPaperClass = 160;

/// The class of paper whose brightest sample is this.
int paperClassOf(int brightest);

/// Classifies the rows of a tile group, from the bottom up. A block's class goes by its own samples and those of the
/// block to its left, in this row and the one before.
class PaperClassifier {
 public:
  /// How much higher the class of a block without any print is: of white paper, and of nearly white paper.
  struct Bonus {
    int white;
    int nearlyWhite;
  };

  PaperClassifier(int width, int blockWidth, Bonus bonus);

  /// The classes of the next row's blocks, valid until the next call. It reads `width` bytes.
  std::span<const uint8_t> classify(const uint8_t* row);

 private:
  struct Range {
    Range joined(Range other) const;

    uint8_t darkest = 255;
    uint8_t brightest = 0;
  };

  int classOf(Range range) const;

  int width_;
  int blockWidth_;
  Bonus bonus_;
  std::vector<Range> previousRow_;
  std::vector<uint8_t> classes_;
};

}  // namespace zeb

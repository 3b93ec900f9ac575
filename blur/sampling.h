// Points between pixels, for the blurs that follow a path.
#pragma once

namespace zeb {

/// How much each of the four pixels around a point weighs.
struct CornerWeights {
  int bottomLeft;
  int bottomRight;
  int topLeft;
  int topRight;
};

/// A point in sixteenths of a pixel. Its weights add up to 256.
struct Sixteenths {
  /// The pixel at its bottom left, and how far it lies beyond that.
  constexpr int column() const { return x >> 4; }
  constexpr int row() const { return y >> 4; }
  constexpr int rightward() const { return x & 15; }
  constexpr int upward() const { return y & 15; }

  constexpr CornerWeights bilinearWeights() const { return weightsOutOf(16); }
  /// Not quite bilinear: they lean a little towards the bottom left.
  constexpr CornerWeights skewedWeights() const { return weightsOutOf(15); }

  constexpr CornerWeights weightsOutOf(int whole) const {
    const int bottomRight = (whole - upward()) * rightward(), topLeft = (whole - rightward()) * upward();
    const int topRight = rightward() * upward();
    return {256 - bottomRight - topLeft - topRight, bottomRight, topLeft, topRight};
  }

  int x;
  int y;
};

}  // namespace zeb

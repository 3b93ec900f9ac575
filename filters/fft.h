// The fast Fourier transform of lines of complex numbers, in single precision.
#pragma once

#include <cstddef>
#include <vector>

namespace zeb {

struct Complex {
  float re;
  float im;
};

/// Lines of equal length in one array.
struct ComplexLines {
  Complex& at(int line, int point) const { return first[line * lineStep + point * pointStep]; }

  Complex* first;
  int count;
  std::ptrdiff_t lineStep;   ///< From a line's start to the next one's.
  std::ptrdiff_t pointStep;  ///< From a point to the next in its line.
};

/// A transform of lines of one length in one direction.
class FourierTransform {
 public:
  static constexpr int kMaxLength = 1 << 16;
  /// How many lines are transformed at once.
  static constexpr int kBatch = 16;

  /// The inverse divides by the length.
  enum Direction { kInverse, kForward };

  /// `length` is a power of two, at most `kMaxLength`.
  FourierTransform(int length, Direction direction);

  /// Transforms up to `kBatch` lines in place.
  void IMGFFT1D(const ComplexLines& lines);

  /// The same point of each line of a batch, in vectors as wide as the common vector unit. Wider vectors than the
  /// processor has are compiled to slow code.
  struct alignas(64) Points {
    static constexpr int kWidth = 8;
    static constexpr int kVectors = kBatch / kWidth;
    using Lanes = float __attribute__((vector_size(kWidth * sizeof(float))));

    Complex at(int line) const { return {re[line / kWidth][line % kWidth], im[line / kWidth][line % kWidth]}; }
    void set(int line, Complex value) {
      re[line / kWidth][line % kWidth] = value.re;
      im[line / kWidth][line % kWidth] = value.im;
    }

    Lanes re[kVectors];
    Lanes im[kVectors];
  };

 private:
  float scale_;
  std::vector<int> bitReversed_;
  std::vector<Complex> twiddles_;  ///< Those of the stage that pairs points `half` apart start at `half`.
  std::vector<Points> batch_;
};

}  // namespace zeb

// The fast Fourier transform of lines of complex numbers, in single precision, a batch of lines at a time.
#pragma once

#include <cstddef>
#include <cstring>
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

/// Asks for the `count` numbers from `values` to be brought into the cache, to be read or, if `Write`, written. Points
/// that lie a whole row apart are too far apart for the processor to see them coming.
template <bool Write = false>
inline void prefetch(const Complex* values, int count) {
  constexpr int kLine = 64 / sizeof(Complex);
  for (int i = 0; i < count; i += kLine) __builtin_prefetch(values + i, Write);
  __builtin_prefetch(values + count - 1, Write);
}

/// A transform of lines of one length in one direction. A batch of lines is put in with `input` or `load`,
/// transformed with `IMGFFT1D` and taken out with `result` or `store`.
class FourierTransform {
 public:
  static constexpr int kMaxLength = 1 << 16;
  /// How many lines are transformed at once.
  static constexpr int kBatch = 16;

  /// The inverse divides by the length.
  enum Direction { kInverse, kForward };

  /// What every transform of one length and direction shares, made once for all the processors' transforms: the
  /// order in which the points go in and the twiddle factors.
  class Plan {
   public:
    /// `length` is a power of two, at most `kMaxLength`.
    Plan(int length, Direction direction);

   private:
    friend class FourierTransform;

    float scale_;
    std::vector<int> bitReversed_;
    std::vector<Complex> twiddles_;  ///< Those of the stage that pairs points `half` apart start at `half`.
  };

  explicit FourierTransform(const Plan& plan) : plan_(plan), batch_(plan.bitReversed_.size()) {}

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

    /// The values of `count` lines from a run of consecutive numbers; the lanes beyond keep what they held.
    void load(const Complex* values, int count) {
      if (count < kBatch) {
        for (int line = 0; line < count; ++line) set(line, values[line]);
        return;
      }
      for (int v = 0; v < kVectors; ++v) {
        Lanes low, high;
        std::memcpy(&low, values + v * kWidth, sizeof low);
        std::memcpy(&high, values + v * kWidth + kWidth / 2, sizeof high);
        re[v] = __builtin_shufflevector(low, high, 0, 2, 4, 6, 8, 10, 12, 14);
        im[v] = __builtin_shufflevector(low, high, 1, 3, 5, 7, 9, 11, 13, 15);
      }
    }

    /// The values of the first `count` lines, to a run of consecutive numbers.
    void store(Complex* values, int count) const {
      if (count < kBatch) {
        for (int line = 0; line < count; ++line) values[line] = at(line);
        return;
      }
      for (int v = 0; v < kVectors; ++v) {
        const Lanes low = __builtin_shufflevector(re[v], im[v], 0, 8, 1, 9, 2, 10, 3, 11);
        const Lanes high = __builtin_shufflevector(re[v], im[v], 4, 12, 5, 13, 6, 14, 7, 15);
        std::memcpy(values + v * kWidth, &low, sizeof low);
        std::memcpy(values + v * kWidth + kWidth / 2, &high, sizeof high);
      }
    }

    /// Turns eight vectors of eight numbers about their diagonal: the number in place `i` of vector `j` goes to place
    /// `j` of vector `i`. Points that lie side by side in a line then lie in the lanes of one line.
    static void transpose(Lanes (&rows)[kWidth]) {
      static_assert(kWidth == 8);
      Lanes pairs[kWidth], quads[kWidth];
      for (int r = 0; r < kWidth; r += 2) {
        pairs[r] = __builtin_shufflevector(rows[r], rows[r + 1], 0, 8, 1, 9, 4, 12, 5, 13);
        pairs[r + 1] = __builtin_shufflevector(rows[r], rows[r + 1], 2, 10, 3, 11, 6, 14, 7, 15);
      }
      for (int r = 0; r < kWidth; r += 4) {
        for (int h = 0; h < 2; ++h) {
          quads[r + 2 * h] = __builtin_shufflevector(pairs[r + h], pairs[r + h + 2], 0, 1, 8, 9, 4, 5, 12, 13);
          quads[r + 2 * h + 1] = __builtin_shufflevector(pairs[r + h], pairs[r + h + 2], 2, 3, 10, 11, 6, 7, 14, 15);
        }
      }
      for (int c = 0; c < kWidth / 2; ++c) {
        rows[c] = __builtin_shufflevector(quads[c], quads[c + 4], 0, 1, 2, 3, 8, 9, 10, 11);
        rows[c + 4] = __builtin_shufflevector(quads[c], quads[c + 4], 4, 5, 6, 7, 12, 13, 14, 15);
      }
    }

    Lanes re[kVectors];
    Lanes im[kVectors];
  };

  /// Where point `point` of each line goes before the transform.
  Points& input(int point) { return batch_[plan_.bitReversed_[point]]; }

  /// Puts in every point of up to `kBatch` lines.
  void load(const ComplexLines& lines);

  /// Transforms the batch in place.
  void IMGFFT1D();

  /// Point `point` of each line after the transform.
  Points result(int point) const {
    Points points = batch_[point];
    for (int v = 0; v < Points::kVectors; ++v) {
      points.re[v] *= plan_.scale_;
      points.im[v] *= plan_.scale_;
    }
    return points;
  }

  /// Takes out the first `points` points, or a few more, of each line that was put in.
  void store(const ComplexLines& lines, int points) const;

 private:
  const Plan& plan_;
  std::vector<Points> batch_;
};

}  // namespace zeb

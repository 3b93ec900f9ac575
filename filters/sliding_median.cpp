// After Perreault and Hebert: every column keeps a histogram of its samples in the window's rows, so that a step up
// changes it by two samples, and a step to the right changes the window's histogram by two columns.
//
// A sample is taken as two hexadecimal digits. A column has one histogram of the high digits, and for each high digit
// one of the low digits that go with it. The window adds up the former, which gives the median's high digit, and of the
// latter only those for that digit; it seldom changes from one pixel to the next. The histograms are cumulative, so
// that finding a rank is one comparison of vectors and not a search.

#include "filters/sliding_median.h"

#include <zebplatform/support/vector_paths.h>

#include <array>
#include <bit>

namespace zeb {
namespace {

constexpr int kDigits = 16;

// For each digit, the counts of a histogram that holds nothing else.
constexpr auto kSingles = [] {
  std::array<std::array<uint16_t, kDigits>, kDigits> singles{};
  for (int digit = 0; digit < kDigits; ++digit) {
    for (int lane = digit + 1; lane < kDigits; ++lane) singles[digit][lane] = 1;
  }
  return singles;
}();

DigitCounts single(int digit) { return std::bit_cast<DigitCounts>(kSingles[digit]); }

// The digit that has `rank` others before it: the last lane that counts no more than that.
int digitOfRank(const DigitCounts& counts, int rank) {
  using Signed = int16_t __attribute__((vector_size(32)));
  using Bytes = uint8_t __attribute__((vector_size(16)));
  const Signed isPast = reinterpret_cast<Signed>(counts.lanes) > static_cast<int16_t>(rank);
  const auto [low, high] = std::bit_cast<std::array<uint64_t, 2>>(__builtin_convertvector(isPast, Bytes));
  return kDigits - 1 - (std::popcount(low) + std::popcount(high)) / 8;
}

// One plane's histograms, each kind as a row with an entry for every column.
struct Columns {
  static constexpr int kKinds = kDigits + 1;

  Columns(std::vector<DigitCounts>& all, int plane, int columns)
      : first(&all[size_t(plane) * kKinds * columns]), count(columns) {}

  DigitCounts* highDigits() const { return first + kDigits * count; }
  DigitCounts* lowDigits(int highDigit) const { return first + highDigit * count; }

  DigitCounts* first;
  std::ptrdiff_t count;
};

// Counts a row's samples, which lie `step` bytes apart, in (`Sign` 1) or out (-1).
template <int Sign>
ZEB_HOT_LOOP void countRow(const Columns columns, const uint8_t* sample, int step) {
  for (std::ptrdiff_t x = 0; x < columns.count; ++x, sample += step) {
    const int high = *sample / kDigits, low = *sample % kDigits;
    columns.highDigits()[x].lanes += single(high).lanes * static_cast<uint16_t>(Sign);
    columns.lowDigits(high)[x].lanes += single(low).lanes * static_cast<uint16_t>(Sign);
  }
}

DigitCounts sumOf(const DigitCounts* columns, int count) {
  DigitCounts sum{};
  for (int i = 0; i < count; ++i) sum.lanes += columns[i].lanes;
  return sum;
}

// Between pixels, the two sums lack the column that enters next.
ZEB_HOT_LOOP void findMedians(const Columns columns, int side, uint8_t* out, int step) {
  const int rank = side * side / 2;
  const DigitCounts* highColumns = columns.highDigits();
  const DigitCounts* lowColumns = nullptr;
  DigitCounts highs = sumOf(highColumns, side - 1), lows{};
  int high = -1;
  for (std::ptrdiff_t left = 0, right = side - 1; right < columns.count; ++left, ++right, out += step) {
    highs.lanes += highColumns[right].lanes;
    if (const int digit = digitOfRank(highs, rank); digit != high) {
      high = digit;
      lowColumns = columns.lowDigits(high);
      lows = sumOf(lowColumns + left, side - 1);
    }
    lows.lanes += lowColumns[right].lanes;
    const int below = std::bit_cast<std::array<uint16_t, kDigits>>(highs)[high];
    *out = static_cast<uint8_t>(high * kDigits + digitOfRank(lows, rank - below));
    highs.lanes -= highColumns[left].lanes;
    lows.lanes -= lowColumns[left].lanes;
  }
}

}  // namespace

SlidingMedian::SlidingMedian(const PaddedRows& rows, const tagRECT& area, int planes, int radius,
                             std::vector<DigitCounts>& memory)
    : rows_(rows),
      planes_(planes),
      radius_(radius),
      columns_(area.width() + 2 * radius),
      y_(area.bottom),
      counts_(memory) {
  counts_.assign(size_t(planes) * Columns::kKinds * columns_, DigitCounts{});
  for (int plane = 0; plane < planes_; ++plane) {
    for (int y = y_ - radius_; y < y_ + radius_; ++y) {
      countRow<1>({counts_, plane, columns_}, samples(y, plane), planes_);
    }
  }
}

void SlidingMedian::nextRow(std::span<uint8_t> out) {
  for (int plane = 0; plane < planes_; ++plane) {
    const Columns columns(counts_, plane, columns_);
    countRow<1>(columns, samples(y_ + radius_, plane), planes_);
    findMedians(columns, 2 * radius_ + 1, &out[plane], planes_);
    countRow<-1>(columns, samples(y_ - radius_, plane), planes_);
  }
  ++y_;
}

}  // namespace zeb

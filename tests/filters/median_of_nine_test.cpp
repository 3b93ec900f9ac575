// Both forms of the 3 x 3 median of byte rows, held to sorting each window, for rows that can be read beyond their ends
// and for rows in place with the pixels beside them apart.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "arithmetic/median.h"

namespace {

using zeb::RowInPlace;

using Padded = void (*)(std::span<uint8_t>, const uint8_t*, const uint8_t*, const uint8_t*, int);
using InPlace = void (*)(std::span<uint8_t>, const RowInPlace&, const RowInPlace&, const RowInPlace&, int);

struct Form {
  const char* name;
  Padded padded;
  InPlace inPlace;
};

std::vector<Form> forms() {
  std::vector<Form> all{{"plain", zeb::medianOfNinePlainly, zeb::medianOfNinePlainly}};
#ifdef ZEB_AVX2_ROUTINES
  if (zeb::usesAvx2Routines()) all.push_back({"AVX2", zeb::medianOfNineInAvx2, zeb::medianOfNineInAvx2});
#endif
  return all;
}

// Three rows of a few values, so that windows hold ties, each with a pixel more at both ends.
struct Rows {
  Rows(int pixelPlanes, int count) : planes(pixelPlanes) {
    uint32_t seed = static_cast<uint32_t>(planes * 1000 + count);
    for (auto& row : padded) {
      row.resize(count + 2 * planes);
      for (uint8_t& sample : row) sample = static_cast<uint8_t>(((seed = seed * 214013 + 2531011) >> 16) % 5 * 60);
    }
  }

  uint8_t median(int i) const {
    std::vector<uint8_t> window;
    for (const auto& row : padded) {
      for (int d = -1; d <= 1; ++d) window.push_back(row[planes + i + d * planes]);
    }
    std::nth_element(window.begin(), window.begin() + 4, window.end());
    return window[4];
  }

  int planes;
  std::array<std::vector<uint8_t>, 3> padded;
};

// Rows of every length up to several vectors show the tails; the bytes after a row stay as they were.
TEST(MedianOfNine, BothFormsGiveEachWindowsMedianOnRowsOfEveryLength) {
  for (const Form& form : forms()) {
    for (const int planes : {1, 2, 3, 4, 6}) {
      for (int count = 0; count <= 200; count += planes) {
        SCOPED_TRACE(testing::Message() << form.name << ", " << planes << " planes, " << count << " samples");
        const Rows rows(planes, count);

        std::vector<uint8_t> out(count + 40, 0xEE);
        form.padded(std::span(out).first(count), rows.padded[0].data() + planes, rows.padded[1].data() + planes,
                    rows.padded[2].data() + planes, planes);
        for (int i = 0; i < count + 40; ++i) ASSERT_EQ(out[i], i < count ? rows.median(i) : 0xEE) << "sample " << i;
        if (count == 0) continue;

        // In place, the row's own samples lie alone in their buffer, and the pixels beside them in the records.
        std::array<std::vector<uint8_t>, 3> alone;
        std::array<RowInPlace, 3> inPlace;
        for (size_t k = 0; k < 3; ++k) {
          const uint8_t* row = rows.padded[k].data();
          alone[k].assign(row + planes, row + planes + count);
          inPlace[k].samples = alone[k].data();
          std::memcpy(inPlace[k].before + sizeof inPlace[k].before - planes, row, planes);
          std::memcpy(inPlace[k].after, row + planes + count, planes);
        }
        std::fill(out.begin(), out.end(), 0xEE);
        form.inPlace(std::span(out).first(count), inPlace[0], inPlace[1], inPlace[2], planes);
        for (int i = 0; i < count + 40; ++i) {
          ASSERT_EQ(out[i], i < count ? rows.median(i) : 0xEE) << "in place, sample " << i;
        }
      }
    }
  }
}

}  // namespace

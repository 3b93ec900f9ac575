// Both forms of weighing the table gaussian's taps, held to the sum over the lines.

#include "blur/gaussian_taps.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using zeb::TapWeights;

using Form = void (*)(uint8_t*, size_t, const uint32_t*, const uint8_t* const*, const TapWeights&);

void plainly(uint8_t* out, size_t count, const uint32_t* tent, const uint8_t* const* lines, const TapWeights& weights) {
  zeb::weighTapsPlainly(out, 0, count, tent, lines, weights);
}

std::vector<std::pair<const char*, Form>> forms() {
  std::vector<std::pair<const char*, Form>> all{{"plain", plainly}};
#ifdef ZEB_AVX2_ROUTINES
  if (zeb::usesAvx2Routines()) all.emplace_back("AVX2", zeb::weighTapsInAvx2);
#endif
  return all;
}

// out = (tent + (r >> 8)) * reciprocal >> 24 in 32 bits, r the taps' sum over the lines.
uint8_t expected(size_t i, const std::vector<uint32_t>* tent, const std::vector<std::vector<uint8_t>>& lines,
                 const TapWeights& weights) {
  int32_t residual = 0;
  for (int d = -weights.lastTap; d <= weights.lastTap; ++d) {
    residual += weights.taps[std::abs(d)] * lines[weights.lastTap + d][i];
  }
  const uint32_t total = (tent ? (*tent)[i] : 0) + static_cast<uint32_t>(residual >> 8);
  return static_cast<uint8_t>(total * weights.reciprocal >> 24);
}

// Each number of taps has its own vector loop. The taps have both signs, so that the floor of a negative residual
// shows, and lines of every length up to a few vectors show the tail; the bytes after a line stay as they were. Each
// line has just the samples asked for, so that a sanitizer sees a read beyond them.
TEST(GaussianTaps, BothFormsWeighLinesOfEveryLengthAsTheSumSays) {
  uint32_t seed = 7;
  const auto next = [&] { return static_cast<uint8_t>((seed = seed * 214013 + 2531011) >> 16); };

  for (int lastTap = 1; lastTap <= zeb::kGreatestLastTap; ++lastTap) {
    TapWeights weights{lastTap, {}, (1u << 24) / 300};
    for (int d = 0; d <= lastTap; ++d) weights.taps[d] = static_cast<int16_t>((d % 3 == 1 ? -1 : 1) * (40 + 37 * d));
    for (size_t count = 0; count <= 100; ++count) {
      std::vector<std::vector<uint8_t>> lines(2 * lastTap + 1, std::vector<uint8_t>(count));
      std::vector<const uint8_t*> starts;
      for (auto& line : lines) {
        for (uint8_t& sample : line) sample = next();
        starts.push_back(line.data());
      }
      std::vector<uint32_t> tent(count);
      for (size_t i = 0; i < count; ++i) tent[i] = static_cast<uint32_t>(i * 977 % 60000);

      for (const auto& [name, form] : forms()) {
        for (const std::vector<uint32_t>* withTent : {static_cast<std::vector<uint32_t>*>(nullptr), &tent}) {
          SCOPED_TRACE(testing::Message() << name << ", " << lastTap << " taps, " << count << " samples"
                                          << (withTent ? " and a tent" : ""));
          std::vector<uint8_t> out(count + 40, 0xEE);
          form(out.data(), count, withTent ? withTent->data() : nullptr, starts.data(), weights);
          for (size_t i = 0; i < out.size(); ++i) {
            ASSERT_EQ(out[i], i < count ? expected(i, withTent, lines, weights) : 0xEE) << "sample " << i;
          }
        }
      }
    }
  }
}

}  // namespace

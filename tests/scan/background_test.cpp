#include <climits>
#include <map>

#include "tests/scan/windows.h"

namespace test {
namespace {

// Patches of paper of every brightness, some of them with print.
Picture stainedPage(unsigned type, int width, int height, int darkestPaper = 0) {
  const Picture grain = noise(type, width, height), patches = noise(type, 16, 64, 2);
  return computedLike(grain, [&](int x, int y, int plane) {
    const int patch = patches.at(x / 47, y / 7, plane), speck = grain.at(x, y, plane);
    const bool isPrint = patch % 3 == 0 && x % 11 < 3;
    return clampByte(isPrint ? speck / 2 : darkestPaper + patch * (256 - darkestPaper) / 256 + speck / 16);
  });
}

// The pixels of the tile that holds (x, y).
tagRECT tileAt(const Picture& picture, int x, int y) {
  return RIPIntersectRRect(tagRECT::at(x / 256 * 256, y / 256 * 256, 256, 256), picture.rect());
}

// Puts together what `work(tile)` makes of each tile, taken as a picture of its own.
Picture tileByTile(const Picture& source, const std::function<Picture(const Picture&)>& work) {
  std::map<std::pair<int, int>, Picture> results;
  return computedLike(source, [&](int x, int y, int plane) {
    const tagRECT tile = tileAt(source, x, y);
    Picture& result = results[{tile.left, tile.bottom}];
    if (result.samples.empty()) {
      result = work(computed(source.type, tile.width(), tile.height(),
                             [&](int u, int v, int p) { return source.at(tile.left + u, tile.bottom + v, p); }));
    }
    return result.at(x - tile.left, y - tile.bottom, plane);
  });
}

int plainClass(int sample) {
  const std::map<int, int> upTo{{95, 32},  {111, 40}, {127, 44},  {143, 48},
                                {159, 64}, {175, 80}, {191, 120}, {207, 128}};
  return sample > 207 ? 132 : upTo.lower_bound(sample)->second;
}

int blockClass(const std::function<int(int, int)>& sampleAt, int width, int blockWidth, int x, int y) {
  Samples seen;
  for (int v = std::max(y - 1, 0); v <= y; ++v) {
    for (int u = std::max(x - blockWidth, 0); u < std::min(x + blockWidth, width); ++u) seen.push_back(sampleAt(u, v));
  }
  const int plain = plainClass(std::ranges::max(seen)), extra = blockWidth == 16 ? 16 : 0;
  if (std::ranges::min(seen) < 176 || plain < 128) return plain;
  return plain + (plain == 132 ? 12 : 16) + extra;
}

int64_t atLevel(int base, int level) {
  const int64_t shift = 50 - int64_t{level}, t = clampByte(base + shift);
  if (level == 100 || level == 0) return level == 0 ? 256 : -1;
  return clampByte(shift > 25 ? t + (shift - 25) * (255 - t) / 25 : shift < -25 ? t + (shift + 25) * t / 25 : t);
}

void thresholdBlocks(const Picture& tile, int plane, int level, Picture& out) {
  const auto in = [&](int x, int y) { return tile.at(x, y, plane); };
  for (int y = 0, previous = 0; y < tile.height; ++y) {
    const auto cut = [&](int from, int to, int64_t threshold) {
      for (int x = std::max(from, 0); x <= std::min(to, tile.width - 1); ++x) {
        out.at(x, y, plane) = in(x, y) > threshold ? 255 : 0;
      }
    };
    for (int x = 0; x < tile.width; x += 30) {
      int paper = blockClass(in, tile.width, 30, x, y);
      if (paper < previous && paper < 120) {
        const int start = x + 4 < tile.width - 1 ? x + 4 : x > 0 ? x - 1 : 0;
        const int rows = std::min(tile.height - y - 2, 30), columns = std::min(tile.width - start - 2, 60);
        int ahead = 0;
        for (int i = 0; i < columns; ++i) ahead = std::max(ahead, in(start + i, y));
        for (int i = 0; i < rows; ++i)
          ahead = std::max(ahead, in(columns > 0 ? start + std::min(i, columns - 1) : start, y + i));
        if (plainClass(ahead - 1) - paper <= 16) cut(x - 59, x, paper + 50 - int64_t{level});
        if (plainClass(ahead - 1) - paper > 16) paper = previous;
      }
      cut(x, x + 29, atLevel(paper, level));
      previous = paper;
    }
  }
}

Picture byBlock(const Picture& source, int level) {
  const Picture smooth = computedLike(source, [&](int x, int y, int plane) {
    return clampByte(trailingSum(source, x, y, plane, {{205, 111, -28}, {111, 70, -25}, {-28, -25, -8}}) / 585);
  });
  return tileByTile(smooth, [&](const Picture& tile) {
    Picture out = tile;
    for (int plane = 0; plane < tile.planes; ++plane) thresholdBlocks(tile, plane, level, out);
    return out;
  });
}

int thresholdOfTile(const Picture& tile) {
  const auto byteAt = [&](int i, int y) { return tile.at(i / tile.planes, y, i % tile.planes); };
  Samples counts(161);
  for (int y = 0; y < tile.height; ++y) {
    for (int x = 0; x < tile.width; x += 16) ++counts[blockClass(byteAt, tile.width, 16, x, y)];
  }
  const int total = sumOf(counts), dark = sumOf({counts.begin(), counts.begin() + 65});
  if (dark * 100 >= total && (dark + counts[80]) * 10 >= total) return 50;
  Samples peaks{160, 160};
  for (int& peak : peaks) {
    for (const int paper : {132, 128, 120}) peak = counts[paper] > counts[peak] ? paper : peak;
    counts[peak] = 0;
  }
  return (peaks[0] < peaks[1] ? peaks[0] : sumOf(peaks) / 2) - 20;
}

Picture byTile(const Picture& source, int level) {
  return tileByTile(source, [&](const Picture& tile) {
    const int64_t threshold = atLevel(thresholdOfTile(tile), level);
    return computedLike(tile, [&](int x, int y, int plane) {
      const int centre = tile.at(x, y, plane);
      return clampByte(centre - 2 * (sumOf(nineAround(tile, x, y, plane)) - 9 * centre) / 25) > threshold ? 255 : 0;
    });
  });
}

TEST(ScanBackground, FollowsThePapersBrightness) {
  const Picture pages[] = {stainedPage(R_IMG_GRAY, 287, 45), stainedPage(R_IMG_GRAY, 35, 262, 130),
                           stainedPage(R_IMG_RGB, 258, 24, 150), stainedPage(R_IMG_CMYK, 95, 24, 200)};
  for (const Picture& page : pages) {
    for (const int level : {50, 0, 10, 70, 90, 100, 101, INT_MIN}) {
      SCOPED_TRACE(testing::Message() << "page " << &page - pages << ", level " << level);
      ScanBackgroundParams params{IMG_BACKGROUND_BY_BLOCK, level};
      EXPECT_TRUE(samePixels(applied(IMG_EFFECT_SCAN_BACKGROUND, &params, page), byBlock(page, level)));
      EXPECT_TRUE(samePixels(applied(IMGScanBkgndPrep(page.type, -7, level), page), byTile(page, level)));
    }
  }
}

// Rows that are all alike, in three stretches of columns. Smoothed, they become
//   ... 255 255 208  46   0 ...   0   0  21  98 139 120 ...   (0 from column 27, 120 from column 90)
//   ... 255 255 230 144  98 120 ... 120 115 124 140 149 145 ... (120 from column 27, 145 from column 90)
// so that column 29 or 30 lies in the first block of 30 and falls below its threshold of 132. The third block is
// darker than the second, whose class takes in the bright first one, and is checked against the brightest sample in
// the 60 columns from 64: that gives a class of 48 against its own 32 (16 apart, so the 60 columns before it are
// judged again against 32), or of 64 against its own 44 (20 apart, so it takes the class of the block before).
TEST(ScanBackground, JudgesADarkerBlockAgainWhenTheNextOnesAreAsDark) {
  const auto page = [](int middle, int right) {
    return computed(R_IMG_GRAY, 150, 8, [=](int x, int, int) { return x < 27 ? 255 : x < 90 ? middle : right; });
  };
  const auto expected = [](const std::function<bool(int)>& isPaper) {
    return computed(R_IMG_GRAY, 150, 8, [&](int x, int, int) { return isPaper(x) ? 255 : 0; });
  };
  const struct {
    Picture page, cleaned;
  } cases[] = {
      {page(0, 120), expected([](int x) { return x < 30 || x >= 92; })},
      {page(120, 145), expected([](int x) { return x != 30; })},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_TRUE(samePixels(applied(IMGScanBkgndPrep(R_IMG_GRAY, IMG_BACKGROUND_BY_BLOCK, 50), in), out));
  }
}

// One block of 16 columns a row: a row of 100 (class 40) at the bottom, then rows of 170 (class 80), and white paper
// (class 160, and 132 on the row where it meets the grey). Dark blocks make at least 1 in 100 and, with those of
// class 80, 1 in 10 of all: the threshold is then 50, else (160 + 132) / 2 - 20 = 126. The bottom row sharpens to 84.
TEST(ScanBackground, TakesAPageForDarkWhenEnoughOfItIsDimOrDark) {
  const struct {
    int greyRows, rows;
    int bottomRow;
  } cases[] = {{9, 100, 255}, {8, 100, 0}, {9, 101, 0}};
  for (const auto& [greyRows, rows, bottomRow] : cases) {
    const Picture page = computed(R_IMG_GRAY, 16, rows, [greyRows = greyRows](int, int y, int) {
      return y == 0 ? 100 : y <= greyRows ? 170 : 255;
    });
    const Picture cleaned =
        computedLike(page, [bottomRow = bottomRow](int, int y, int) { return y == 0 ? bottomRow : 255; });
    EXPECT_TRUE(samePixels(applied(IMGScanBkgndPrep(R_IMG_GRAY, IMG_BACKGROUND_BY_TILE, 50), page), cleaned))
        << greyRows << " of " << rows << " rows grey";
  }
}

TEST(ScanBackground, KeepsAThinRuleAtATilesEdge) {
  const Picture page = computed(R_IMG_RGB, 300, 4, [](int x, int, int) { return x == 254 || x == 255 ? 0 : 240; });
  const Picture moved = computedLike(page, [](int x, int, int) { return x == 256 || x == 257 ? 0 : 255; });
  EXPECT_TRUE(samePixels(applied(IMGScanBkgndPrep(R_IMG_RGB, IMG_BACKGROUND_BY_BLOCK, 50), page), moved));
}

}  // namespace
}  // namespace test

/*
 * Checks images stored as tiles or as one block: copying, mirroring, reading, locking, walking,
 * cutting into bands, stretching, converting and counting. Most tests build a picture of plain
 * samples, run one operation on an image made from it, and compare the image with a picture
 * computed pixel by pixel from the same samples. Sizes just over 256 or 512 make the work cross
 * tile borders. Rectangles include all four of their edges, and y grows from the bottom. The tile
 * tests also follow the state that a tile keeps between its single colour, its memory and its
 * locks.
 */
#include <zebplatform/support/tile_walk.h>

#include <array>
#include <climits>
#include <utility>

#include "tests/support/picture.h"

namespace test {
namespace {

// RGB samples are stored blue first, so this colour appears below as 0, 128, 255.
constexpr CLR_COLORSPEC kOrange{CLR_RGB, {255, 128, 0}};

// `onto` with the block of `from` at (srcX, srcY) laid over `rect`, as far as both reach.
Picture pasted(const Picture& onto, const tagRECT& rect, const Picture& from, int srcX, int srcY) {
  return computedLike(onto, [&](int x, int y, int plane) {
    // Maps a target pixel back to its source. With the target at (11, 3) and the source at (-2,
    // 1), pixel (13, 3) takes (0, 1), while columns 11 and 12 fall outside the source and keep
    // what they had.
    const int u = x - rect.left + srcX, v = y - rect.bottom + srcY;
    return rect.contains(x, y) && from.rect().contains(u, v) ? from.at(u, v, plane) : onto.at(x, y, plane);
  });
}

Picture stretched(const Picture& picture, int width, int height, int mode, unsigned rop = RIP_ROP_COPY_SCALED) {
  // The target has the source's type, so only the stretch can change samples.
  const ImageHandle from = imageOf(picture), to = zeb::makeImage(picture.type, width, height);
  const zeb::RenderStateHandle state(RIPCreateRS(nullptr));
  RIPSetStretchMode(state.get(), mode);
  EXPECT_TRUE(RIPStretchBlitInContext(state.get(), to.get(), 0, 0, width, height, nullptr, from.get(), 0, 0,
                                      picture.width, picture.height, nullptr, rop));
  return pictureOf(to.get());
}

TEST(Images, OfEveryTypeAndLayoutCanBeCopiedOntoThemselvesAndMirrored) {
  for (const unsigned type : catalog::kAllTypes) {
    for (const int layout : {RIP_TILED, RIP_ONE_BLOCK}) {
      SCOPED_TRACE(testing::Message() << "type " << type << ", layout " << layout);
      const Picture picture = noise(type, 275, 261);
      const ImageHandle image = imageOf(picture, layout);
      // Source and target overlap within one image, so the copy must not read pixels it has
      // already replaced. The size of 900 and the source column of -2 also need clipping on both
      // sides.
      ASSERT_TRUE(RIPFastBlit(nullptr, image.get(), 11, 3, 900, 256, image.get(), -2, 1));
      const Picture shifted = pasted(picture, tagRECT::at(11, 3, 900, 256), picture, -2, 1);
      EXPECT_TRUE(samePixels(pictureOf(image.get()), shifted));

      ASSERT_TRUE(RIPMirrorImage(nullptr, image.get(), nullptr));
      // The mirror acts on the image that was already shifted, so column 0 now holds column 274 of
      // that one.
      EXPECT_TRUE(samePixels(pictureOf(image.get()),
                             computedLike(picture, [&](int x, int y, int p) { return shifted.at(274 - x, y, p); })));
    }
  }
}

TEST(Images, StartAsTheirColor) {
  // Grey is 0.299 * 255 + 0.587 * 128 = 151. Sixteen bits repeat the byte, 128 * 257, and magenta
  // is 255 - 128 = 127.
  const std::pair<unsigned, Samples> cases[] = {{R_IMG_RGB, {0, 128, 255}},
                                                {R_IMG_RGB48, {0, 128 * 257, 65535}},
                                                {R_IMG_CMYK, {0, 127, 255, 0}},
                                                {R_IMG_GRAY, {151}},
                                                {R_IMG_BW, {1}}};
  for (const auto& [type, pixel] : cases) {
    for (const int layout : {RIP_TILED, RIP_ONE_BLOCK}) {
      const ImageHandle image(RIPCreateImageEx(type, 259, 2, 0, 0, layout, &kOrange, nullptr, nullptr));
      EXPECT_TRUE(samePixels(pictureOf(image.get()), flat(type, 259, 2, pixel))) << "type " << type;
    }
  }
}

TEST(Images, APartialCopyHasThatPartWithThePaletteAndTheAlphaInItsPlace) {
  const Picture picture = noise(R_IMG_PALETTED, 300, 9), alpha = noise(R_IMG_MASK, 20, 4);
  const ImageHandle image = imageOf(picture, alpha, 245, 3, RIP_ONE_BLOCK);
  // The part covers columns 240 to 269 and rows 2 to 7, so the whole alpha, columns 245 to 264 and
  // rows 3 to 6, lies inside it.
  const tagRECT part = tagRECT::at(240, 2, 30, 6);
  const ImageHandle copy(RIPDuplicateImagePart(image.get(), part, true));
  ASSERT_TRUE(copy);
  // The copy keeps the full size of the source, with index 0 outside the part.
  EXPECT_TRUE(samePixels(pictureOf(copy.get()), pasted(flat(R_IMG_PALETTED, 300, 9, {0}), part, picture, 240, 2)));
  EXPECT_TRUE(samePixels(alphaOf(copy.get()), alpha));
  EXPECT_EQ(*RIPGetAlphaRectPtr(copy.get()), tagRECT::at(245, 3, 20, 4));
  EXPECT_TRUE(RIPGetPaletteOwnership(copy.get()));
  // The copy owns a palette of its own, so it does not depend on the one in the source.
  EXPECT_NE(RIPGetPalette(copy.get()), RIPGetPalette(image.get()));

  uint8_t column[5] = {};
  // One column of two rows with a stride of 3 puts the pixels at bytes 0 and 3. The buffer ends at
  // byte 4, so the last row must not be padded to a full stride.
  ASSERT_TRUE(RIPGetImageDataEx(copy.get(), 256, 2, 1, 2, 3, column));
  EXPECT_EQ(Samples(column, column + 5), (Samples{picture.at(256, 2), 0, 0, picture.at(256, 3), 0}));
}

// Blocks whose share of some tile is only a pixel or two wide, as a neighbourhood's margins are, in every sample size.
TEST(Images, GiveBlocksThatTakeAFewColumnsOfATile) {
  for (const unsigned type : {R_IMG_GRAY, R_IMG_RGB, R_IMG_CMYK, R_IMG_RGB48}) {
    const Picture picture = noise(type, 300, 520);
    const ImageHandle image = imageOf(picture);
    const int sampleBytes = type == R_IMG_RGB48 ? 2 : 1;
    for (const tagRECT block :
         {tagRECT::at(254, 250, 5, 270), tagRECT::at(255, 0, 2, 520), tagRECT::at(0, 7, 300, 3)}) {
      // Five spare bytes make the stride odd, so with two-byte samples some rows start at odd
      // addresses.
      const int stride = block.width() * picture.planes * sampleBytes + 5;
      std::vector<uint8_t> bytes(size_t(stride) * block.height());
      ASSERT_TRUE(RIPGetImageDataEx(image.get(), block.left, block.bottom, block.width(), block.height(), stride,
                                    bytes.data()));
      const auto sampleAt = [&](int x, int y, int plane) {
        const uint8_t* at = &bytes[size_t(y) * stride + (size_t(x) * picture.planes + plane) * sampleBytes];
        // The sample is put together from single bytes, low byte first, because its address may be
        // odd: bytes 1 and 2 make 513.
        return sampleBytes == 2 ? at[0] | at[1] << 8 : at[0];
      };
      EXPECT_TRUE(samePixels(
          computed(type, block.width(), block.height(), sampleAt),
          computed(type, block.width(), block.height(),
                   [&](int x, int y, int plane) { return picture.at(block.left + x, block.bottom + y, plane); })))
          << "type " << type << ", block at " << block.left << ", " << block.bottom;
    }
  }
}

TEST(Images, RefuseWhatLiesOutsideThem) {
  EXPECT_EQ(RIPCreateImageEx2(2, 5, 5, 0, 0, RIP_TILED, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(RIPCreateImageEx2(R_IMG_RGB, 0, 5, 0, 0, RIP_TILED, nullptr, nullptr, nullptr), nullptr);
  // Each side is a positive int here, but the sizes worked out from them are not bound to fit one.
  EXPECT_EQ(RIPCreateImageEx2(R_IMG_RGB, INT_MAX, 5, 0, 0, RIP_TILED, nullptr, nullptr, nullptr), nullptr);

  const ImageHandle image = zeb::makeImage(R_IMG_GRAY, 8, 8, RIP_ONE_BLOCK), rgb = zeb::makeImage(R_IMG_RGB, 8, 8);
  uint8_t buffer[64];
  // Eight columns from column 1 would end at column 8, one past the last.
  EXPECT_FALSE(RIPGetImageData(image.get(), 1, 0, 8, 8, buffer));
  // The sum 7 + INT_MAX does not fit an int, so a bounds check that simply adds would overflow.
  EXPECT_FALSE(RIPSetImageData(image.get(), 7, 7, INT_MAX, 1, 8, buffer, 0));
  EXPECT_EQ(RIPGetImageDataPtr(image.get(), 8, 0), nullptr);
  EXPECT_FALSE(RIPFastBlit(nullptr, image.get(), 0, 0, 8, 8, rgb.get(), 0, 0));
  // Reading and writing data outside the image fails, but a blit is clipped, and one with nothing
  // left to copy succeeds. These extremes also check that the clipping does not overflow.
  EXPECT_TRUE(RIPFastBlit(nullptr, rgb.get(), INT_MAX, INT_MIN, INT_MAX, INT_MAX, rgb.get(), INT_MIN, 0));
  EXPECT_FALSE(RIPSetAlpha(nullptr, nullptr, image.get(), rgb.get(), nullptr));
}

TEST(Tiles, AreOneColorUntilWrittenAndTheirLocksNest) {
  const ImageHandle image(RIPCreateImageEx2(R_IMG_RGB, 300, 600, 0, 0, RIP_TILED, &kOrange, nullptr, nullptr));
  // Tiles are 256 pixels a side, so 300 by 600 takes 2 across and 3 up, 2 * 10 + 3 = 23.
  EXPECT_EQ(RIPGetNumXTiles(image.get()) * 10 + RIPGetNumYTiles(image.get()), 23);
  // The row of tiles comes first, then the column. This is the top right tile, cut by the image's
  // edge to 44 by 88 pixels.
  RIPTILE* tile = &static_cast<RIPTILE**>(RIPGetRIMAGETileArrayAsVoidPtr(image.get()))[2][1];
  EXPECT_EQ(tile->rect(), (tagRECT{256, 599, 299, 512}));

  CLR_COLORSPEC color;
  ASSERT_TRUE(RIPLockTileForRead(tile));
  // The start of the second row plus 1 is a green sample, so the colour was painted into the
  // memory, and the tile still counts as one colour.
  EXPECT_EQ(tile->data[tile->bytesPerLine + 1], 128);
  EXPECT_TRUE(RIPGetTileColor(tile, color) && color == kOrange);
  // This second lock is taken while the first is held, and is the one that allows writing.
  ASSERT_TRUE(RIPLockTile(tile));
  tile->data[0] = 9;
  EXPECT_FALSE(RIPGetTileColor(tile, color));
  // Two locks need two unlocks: the image stays locked after the first, is free after the second,
  // and a third is refused.
  EXPECT_TRUE(RIPUnlockTile(tile) && RIPIsImageLocked(image.get()));
  EXPECT_TRUE(RIPUnlockTile(tile) && !RIPIsImageLocked(image.get()));
  EXPECT_FALSE(RIPUnlockTile(tile));
  // The first byte of the tile is the blue of its bottom left pixel, which is (256, 512) in the
  // image.
  EXPECT_EQ(pictureOf(image.get()).pixel(256, 512), (Samples{9, 128, 255}));

  ASSERT_TRUE(RIPMemsetData(image.get(), 7));
  EXPECT_TRUE(samePixels(pictureOf(image.get()), flat(R_IMG_RGB, 300, 600, {7, 7, 7})));
  // The memory that the tile kept says so too, once it is locked.
  ASSERT_TRUE(RIPLockTileForRead(tile));
  EXPECT_EQ(tile->data[0], 7);
  // Row 87 is the tile's last, 599 - 512, and byte 5 is the red of its second pixel.
  EXPECT_EQ(tile->data[tile->bytesPerLine * 87 + 5], 7);
  EXPECT_TRUE(RIPUnlockTile(tile));
}

// The memory of a tile that has gone may serve a fresh one, which must not show what the old one held.
TEST(Tiles, ThatTakeTheMemoryOfOnesThatWentStartAsTheirColor) {
  const std::pair<unsigned, Samples> cases[] = {
      {R_IMG_GRAY, {151}}, {R_IMG_RGB, {0, 128, 255}}, {R_IMG_RGB48, {0, 128 * 257, 65535}}};
  for (const auto& [type, pixel] : cases) {
    // The noise image is destroyed at the end of this statement, before the next one is made, so
    // its memory is free to be used again.
    static_cast<void>(imageOf(noise(type, 2 * RIP_TILE_SIDE, RIP_TILE_SIDE)));
    const ImageHandle image(
        RIPCreateImageEx2(type, 2 * RIP_TILE_SIDE, RIP_TILE_SIDE, 0, 0, RIP_TILED, &kOrange, nullptr, nullptr));
    // Locked for writing, the tiles are read from their memory.
    RIPTILE* row = static_cast<RIPTILE**>(RIPGetRIMAGETileArrayAsVoidPtr(image.get()))[0];
    for (RIPTILE* tile : {&row[0], &row[1]}) ASSERT_TRUE(RIPLockTile(tile) && RIPUnlockTile(tile));
    EXPECT_TRUE(samePixels(pictureOf(image.get()), flat(type, 2 * RIP_TILE_SIDE, RIP_TILE_SIDE, pixel)))
        << "type " << type;
  }
}

// A walk for a writer that sets every pixel of its groups leaves fresh tiles unpainted, so one that the writer leaves
// unfinished must show its colour again, not what the memory last held.
TEST(Tiles, WalkedToBeOverwrittenShowTheWriterOrTheirColor) {
  const int width = 3 * RIP_TILE_SIDE, height = RIP_TILE_SIDE + 10;
  static_cast<void>(imageOf(noise(R_IMG_RGB, width, height)));
  const ImageHandle image(RIPCreateImageEx2(R_IMG_RGB, width, height, 0, 0, RIP_TILED, &kOrange, nullptr, nullptr));
  {
    // The walk has a scope of its own, so it is destroyed before the picture is read.
    zeb::TileWalk walk(image.get(), RIPGetImageRect(image.get()), RIP_WALK_OVERWRITE);
    bool isFirst = true;
    for (const zeb::Block group : walk) {
      // The first tile is set whole, the second only in its bottom row before the walk is left.
      const int top = isFirst ? group.rect.top : group.rect.bottom;
      for (int y = group.rect.bottom; y <= top; ++y) std::ranges::fill(group.row(y), 9);
      // exchange returns the old value, so the first pass goes on and the second leaves the loop.
      if (!std::exchange(isFirst, false)) break;
    }
  }
  // Only the first tile shows nines. The row written in the second is expected to be lost, because
  // an unfinished group goes back to its colour as a whole.
  const Picture expected = computed(R_IMG_RGB, width, height, [](int x, int y, int plane) {
    return x < RIP_TILE_SIDE && y < RIP_TILE_SIDE ? 9 : std::array{0, 128, 255}[plane];
  });
  EXPECT_TRUE(samePixels(pictureOf(image.get()), expected));
}

// Whoever holds a lock may write behind the colour's back, so the colour is painted at once rather than taken as the
// truth.
TEST(Tiles, LockedGivenAColorAndWrittenThroughTheLockKeepWhatWasWritten) {
  static_cast<void>(imageOf(noise(R_IMG_RGB, RIP_TILE_SIDE, RIP_TILE_SIDE)));
  const ImageHandle image = zeb::makeImage(R_IMG_RGB, RIP_TILE_SIDE, RIP_TILE_SIDE);
  RIPTILE* tile = static_cast<RIPTILE**>(RIPGetRIMAGETileArrayAsVoidPtr(image.get()))[0];
  ASSERT_TRUE(RIPLockTile(tile));
  ASSERT_TRUE(RIPSetTileColor(tile, kOrange));
  // Thirty bytes are the first ten pixels of the bottom row.
  std::fill_n(tile->data, 3 * 10, 9);
  ASSERT_TRUE(RIPUnlockTile(tile));
  const Picture expected = computed(R_IMG_RGB, RIP_TILE_SIDE, RIP_TILE_SIDE, [](int x, int y, int plane) {
    return x < 10 && y == 0 ? 9 : std::array{0, 128, 255}[plane];
  });
  EXPECT_TRUE(samePixels(pictureOf(image.get()), expected));
}

TEST(Tiles, AreWalkedLeftToRightFromTheBottomInBothLayouts) {
  for (const int layout : {RIP_TILED, RIP_ONE_BLOCK}) {
    const ImageHandle image = zeb::makeImage(R_IMG_GRAY, 300, 600, layout);
    std::vector<tagRECT> groups;
    // The rectangle reaches past the right and bottom edges and is clipped to columns 250 to 299
    // and rows 0 to 300. The groups are cut at 256 even when the image is one block.
    for (const zeb::Block group : zeb::TileWalk(image.get(), {250, 300, 999, -5}, RIP_WALK_WRITE)) {
      groups.push_back(group.rect);
    }
    EXPECT_EQ(groups, (std::vector<tagRECT>{
                          {250, 255, 255, 0}, {256, 255, 299, 0}, {250, 300, 255, 256}, {256, 300, 299, 256}}));
  }
}

TEST(Bands, AreCutOnTheGridInTheDirectionThatSharesBest) {
  const ImageHandle image = zeb::makeImage(R_IMG_GRAY, 1200, 1200);
  const auto bands = [&](int cpuCount, const tagRECT& rect) {
    int hint = 0;
    // The number of bands depends on the rectangle as well as on the processors. The hint filled
    // in here must go to RIPGetBand together with the same rectangle and image.
    const int most = RIPGetMaxBands(&hint, cpuCount, rect, image.get()), count = std::min(most, cpuCount);
    std::vector<tagRECT> all(count);
    for (int i = 0; i < count; ++i) RIPGetBand(i, count, most, hint, all[i], rect, image.get());
    return all;
  };
  // The cut is at row 512, a tile border, so the bands get 505 and 589 rows and no tile is shared
  // between them.
  EXPECT_EQ(bands(2, {9, 1100, 1100, 7}), (std::vector<tagRECT>{{9, 511, 1100, 7}, {9, 1100, 1100, 512}}));
  // The rectangle lies in one row of tiles but in two columns, so it is cut across at 512, and
  // eight processors still get only two bands.
  EXPECT_EQ(bands(8, {300, 20, 600, 7}), (std::vector<tagRECT>{{300, 20, 511, 7}, {512, 20, 600, 7}}));
  EXPECT_EQ(bands(8, {3, 20, 60, 7}), (std::vector<tagRECT>{{3, 20, 60, 7}}));
}

TEST(Stretch, AveragesAreasAndInterpolatesWithoutShift) {
  // Each target pixel covers one and a half source pixels: (0 + 90 / 2) / 1.5 = 30 and (90 / 2 +
  // 210) / 1.5 = 170.
  EXPECT_EQ(stretched(row(R_IMG_GRAY, {0, 90, 210}), 2, 1, RIP_STRETCH_SMOOTH).samples, (Samples{30, 170}));
  // The target centres lie at -0.25, 0.25, 0.75 and 1.25 in source pixels. The outer two are held
  // at the edge, and the inner ones mix at a quarter and three quarters.
  EXPECT_EQ(stretched(row(R_IMG_GRAY16, {0, 40000}), 4, 1, RIP_STRETCH_SMOOTH).samples,
            (Samples{0, 10000, 30000, 40000}));
  // The middle pixel is taken, and 255 - 2 = 253.
  EXPECT_EQ(stretched(row(R_IMG_GRAY, {1, 2, 3}), 1, 1, RIP_STRETCH_NEAREST, RIP_ROP_INVERT).samples, Samples{253});
  // Indices are names and not amounts, so they are repeated and never mixed, even in smooth mode.
  // The same holds for bits.
  EXPECT_EQ(stretched(row(R_IMG_PALETTED, {0, 200}), 4, 1, RIP_STRETCH_SMOOTH).samples, (Samples{0, 0, 200, 200}));
  EXPECT_EQ(stretched(row(R_IMG_BW, {1, 0}), 4, 1, RIP_STRETCH_SMOOTH).samples, (Samples{1, 1, 0, 0}));

  const Picture picture = noise(R_IMG_RGB, 600, 6);
  const auto halfAsWideTwiceAsHigh = [&](int x, int y, int p) {
    const auto pair = [&](int v) { return picture.clamped(2 * x, v, p) + picture.clamped(2 * x + 1, v, p); };
    // The nearer row weighs 3 and the farther one 1, and each pair adds two columns, hence the 8,
    // with 4 for rounding. For y = 3 the rows are 1 and 2; for y = 0 the farther row is -1, which
    // is clamped to 0.
    return (3 * pair(y / 2) + pair(y / 2 + (y % 2 ? 1 : -1)) + 4) / 8;
  };
  EXPECT_TRUE(
      samePixels(stretched(picture, 300, 12, RIP_STRETCH_SMOOTH), computed(R_IMG_RGB, 300, 12, halfAsWideTwiceAsHigh)));
  for (const auto& [width, height] : {std::pair{7, 5}, {31, 400}}) {
    // A flat picture must stay flat, so the weights have to add up to exactly one, and the largest
    // sample must not overflow on the way.
    const Samples pixel{65535, 1, 30001};
    EXPECT_TRUE(samePixels(stretched(flat(R_IMG_RGB48, 300, 23, pixel), width, height, RIP_STRETCH_SMOOTH),
                           flat(R_IMG_RGB48, width, height, pixel)));
  }
}

// Each pixel takes the one under its centre, whether the sizes are close, as in runs of neighbours, or far apart.
TEST(Stretch, ByNearestTakesThePixelUnderEachCentre) {
  for (const unsigned type : {R_IMG_RGB, R_IMG_BW}) {
    const Picture picture = noise(type, 299, 270);
    for (const auto& [width, height] : {std::pair{300, 270}, {298, 271}, {613, 9}, {120, 700}}) {
      const auto nearest = [&, width = width, height = height](int x, int y, int p) {
        // The centre of target pixel x is (2x + 1) / (2 * width) of the way across. With a width
        // of 120, pixel 0 takes column 299 / 240 = 1.
        return picture.at(static_cast<int>((2 * x + 1) * 299LL / (2 * width)),
                          static_cast<int>((2 * y + 1) * 270LL / (2 * height)), p);
      };
      EXPECT_TRUE(
          samePixels(stretched(picture, width, height, RIP_STRETCH_NEAREST), computed(type, width, height, nearest)))
          << "type " << type << ", " << width << " x " << height;
    }
  }
}

TEST(Conversion, TakesBlackAndWhiteFromEveryTypeToEveryOther) {
  const zeb::PaletteHandle palette(RIPCreatePalette(RIP_PALETTE_CUSTOM, 2));
  // White comes first, so in a paletted image the index 0 stands for white and not for black.
  RIPSetPaletteEntry(palette.get(), 0, 255, 255, 255);
  const Picture picture = row(R_IMG_RGB, {255, 255, 255, 0, 0, 0, 255, 255, 255});
  for (const unsigned first : catalog::kAllTypes) {
    for (const unsigned second : catalog::kAllTypes) {
      ImageHandle image = imageOf(picture);
      // The picture goes from RGB to the first type, on to the second and back to RGB, so each
      // pair of types is converted directly.
      for (const unsigned type : {first, second, unsigned{R_IMG_RGB}}) {
        ImageHandle next = zeb::makeImage(type, 3, 1);
        RIPSetPalette(next.get(), palette.get());
        ASSERT_TRUE(RIPConvertImageToImage(nullptr, next.get(), 0, 0, image.get(), 0, 0, 3, 1));
        image = std::move(next);
      }
      EXPECT_TRUE(samePixels(pictureOf(image.get()), picture)) << first << " to " << second;
    }
  }

  const ImageHandle bits = zeb::makeImage(R_IMG_BW, 4, 1);
  ASSERT_TRUE(RIPSetBWImgFromGrayImg(bits.get(), 1, 0, imageOf(row(R_IMG_GRAY, {90, 89, 200})).get(), 0, 0, 3, 1, 90));
  // Grey levels from 90 up become 1 and 89 becomes 0. The first pixel lies left of the target and
  // keeps its 0.
  EXPECT_EQ(pictureOf(bits.get()).samples, (Samples{0, 1, 0, 1}));
}

TEST(Histogram, CountsLuminanceAndChannelsInLogicalOrder) {
  // levelInBlock has one number for each block of 256 counters: the level at which that block
  // counts the pixel.
  struct Case {
    unsigned type;
    Samples pixel, levelInBlock;
  };
  // For RGB the blocks are luminance, red, green and blue, though the samples are stored blue
  // first. Lab has no luminance block before its channels. The sample 256 of the 48-bit case
  // counts as level 0, where its high byte alone would give 1.
  const Case cases[] = {{R_IMG_RGB, {0, 128, 255}, {151, 255, 128, 0}},
                        {R_IMG_RGB48, {256, 128 * 257, 65535}, {151, 255, 128, 0}},
                        {R_IMG_CMYK, {0, 127, 255, 0}, {151, 0, 127, 255, 0}},
                        {R_IMG_GRAY, {40}, {40, 40}},
                        {R_IMG_LAB, {10, 20, 30}, {10, 20, 30}},
                        {R_IMG_PALETTED, {0}, {29, 0, 0, 255}}};
  for (const Case& c : cases) {
    // Starting from -1 shows that the function sets all the counters itself, including those of
    // blocks that the type does not use.
    std::vector<int32_t> counts(RIP_HISTOGRAM_SIZE, -1), expected(RIP_HISTOGRAM_SIZE);
    // The rectangle covers columns 250 to 259 and, once clipped to three rows, rows 1 and 2, which
    // makes 20 pixels.
    for (size_t block = 0; block < c.levelInBlock.size(); ++block) expected[256 * block + c.levelInBlock[block]] = 20;
    const tagRECT rect{250, 9, 259, 1};
    ASSERT_TRUE(RIPHistogram(imageOf(flat(c.type, 300, 3, c.pixel)).get(), &rect, counts.data()));
    EXPECT_EQ(counts, expected) << "type " << c.type;
  }
}

}  // namespace
}  // namespace test

/*
 * Checks the procedures that move single points of a wireframe as the distortions would, and the
 * preview that draws a grid through such a procedure. A procedure gets a point and a state, and
 * writes where the point goes; a call with null outputs resets the state. The fixture draws on a
 * bitmap of 7 x 4 pixels and reads it back as text, with '#' for a pixel of 0.
 */
#include <climits>
#include <cmath>
#include <numbers>
#include <string>

#include "tests/distort/model.h"

namespace test {
namespace {

using std::numbers::pi;
using Rows = std::vector<std::string>;

// Over bounds of 101 x 101 pixels. The state is reset afterwards.
template <class State>
void expectMove(IMGWIREFRAMEPOINTPROC move, State state, Spot from, Spot to, tagRECT bounds = {0, 100, 100, 0}) {
  // The point goes in cut to whole numbers and comes out in the same variables: 10.5 goes in as
  // 10, and an output that is not written keeps its fraction.
  EXPECT_EQ(move(int(from.x), int(from.y), &from.x, &from.y, &bounds, nullptr, nullptr, &state), 1);
  EXPECT_NEAR(from.x, to.x, 1e-6);
  EXPECT_NEAR(from.y, to.y, 1e-6);
  EXPECT_EQ(move(0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, &state), 1);
}

TEST(WireframePoints, MoveAsTheirDistortionsDo) {
  // Halfway out, the 25 pixels from the centre are scaled by 1 - 2 * 0.5 = 0, and in the next case
  // by 1 + 0.5 * 0.5 = 1.25, to 31.25.
  expectMove(IMGPinchWireframePoint, PINCHWIREFRAME{200, 50, 50}, {75, 50}, {50, 50});
  expectMove(IMGPinchWireframePoint, PINCHWIREFRAME{-50, 50, 50}, {50, 25}, {50, 18.75});
  // This point lies 60 pixels from the centre, beyond the radius of 50, and the kept fraction
  // shows that it was not written.
  expectMove(IMGPinchWireframePoint, PINCHWIREFRAME{50, 50, 50}, {95.5, 90}, {95.5, 90});

  // At 25 of 50 pixels out, the half turn is scaled by 1 - sqrt(25 / 50). Rows count downwards,
  // hence the minus for y below.
  const double turn = (1 - std::sqrt(0.5)) * pi;
  expectMove(IMGSwirlWireframePoint, SWIRLWIREFRAME{180, 50, 50}, {75, 50},
             {50 + 25 * std::cos(turn), 50 - 25 * std::sin(turn)});

  // An amplitude of 1 is one pixel here, and the crest lies at a quarter of 200.
  expectMove(IMGRippleWireframePoint, RIPPLEWIREFRAME{.period = 500}, {10.5, 50}, {9, 50}, {0, 99, 299, 0});
  expectMove(IMGRippleWireframePoint, RIPPLEWIREFRAME{.skip = 1, .amplitude = 50}, {10.5, 25}, {10.5, 25});

  // One ring of radius 50 peaks at 25 with a height of 10.
  const auto zigzag = [](int style) { return ZIGZAGWIREFRAME{1, 40, 0, style, 3, IMG_CENTRE_OF_BOUNDS}; };
  expectMove(IMGZigzagWireframePoint, zigzag(IMG_ZIGZAG_DIAGONAL), {75, 50}, {65, 60});
  expectMove(IMGZigzagWireframePoint, zigzag(IMG_ZIGZAG_RADIAL), {75, 50}, {85, 50});
  // The height of 10 over the radius of 50 gives a fifth of a half turn.
  expectMove(IMGZigzagWireframePoint, zigzag(IMG_ZIGZAG_TURN), {75, 50},
             {50 + 25 * std::cos(0.2 * pi), 50 + 25 * std::sin(0.2 * pi)});
  // INT_MIN - 50 does not fit an int, so the distance of such a point needs a wider type.
  expectMove(IMGZigzagWireframePoint, zigzag(IMG_ZIGZAG_DIAGONAL), {INT_MAX, INT_MIN}, {INT_MAX, INT_MIN});

  expectMove(IMGMapObjectWireframePoint, MAPOBJECTWIREFRAME{20, IMG_MAP_SPHERE}, {51, 50}, {50.5 + 1.5676, 50.5});
  expectMove(IMGMapObjectWireframePoint, MAPOBJECTWIREFRAME{-20, IMG_MAP_SPHERE}, {50, 51}, {50.5, 50.5 + 0.6372});
  expectMove(IMGMapObjectWireframePoint, MAPOBJECTWIREFRAME{20, IMG_MAP_SPHERE}, {0, 0}, {0.5, 0.5});
  // Here 25 pixels from the middle shrink to two thirds; with 100 in the next case they grow to
  // four thirds.
  expectMove(IMGMapObjectWireframePoint, MAPOBJECTWIREFRAME{-900, IMG_MAP_ROWS}, {7, 75}, {7, 50 + 50 / 3.0});
  expectMove(IMGMapObjectWireframePoint, MAPOBJECTWIREFRAME{100, IMG_MAP_COLUMNS}, {75, 7}, {50 + 100 / 3.0, 7});
  // Bounds of a single row have no height to divide by, and the point stays.
  expectMove(IMGMapObjectWireframePoint, MAPOBJECTWIREFRAME{100, IMG_MAP_ROWS}, {0, 0}, {0, 0}, {0, 0, 9, 0});
}

class Wireframe : public testing::Test {
 protected:
  int draw(IMGWIREFRAMEPOINTPROC move, void* state, int rows, int columns, tagPOINT* origin = nullptr,
           double step = 1) {
    return IMGWireframePreview(bitmap.get(), nullptr, &bounds, nullptr, origin, rows, columns, step,
                               reinterpret_cast<void*>(move), state);
  }

  Rows drawing() const {
    BITMAP bits;
    EXPECT_TRUE(GetObjectW(bitmap.get(), sizeof bits, &bits));
    Rows rows(bits.bmHeight);
    // The bits hold one element a pixel, row after row without padding, so i / width is the row.
    for (int i = 0; i < bits.bmWidth * bits.bmHeight; ++i) rows[i / bits.bmWidth] += bits.bmBits[i] ? '.' : '#';
    return rows;
  }

  // Moves nothing, and counts the resets in its state.
  static int stay(int, int, double* outX, double*, tagRECT*, tagRECT*, _RIMAGE*, void* state) {
    *static_cast<int*>(state) += !outX;
    return 1;
  }

  zeb::Handle<DrawingObject, DeleteObject> bitmap{CreateMemoryBitmap(7, 4)};
  tagRECT bounds = tagRECT::at(10, 20, 14, 8);
  int resets = 0;
};

TEST_F(Wireframe, LaysItsGridOverTheBounds) {
  EXPECT_EQ(draw(stay, &resets, 2, 3), 1);
  // Three columns lie at 0, 3 and 6, both edges included, and two rows at 0 and 3.
  EXPECT_EQ(drawing(), (Rows{"#######", "#..#..#", "#..#..#", "#######"}));
  // No rows count as one, and a single line runs through the middle, at row 1 or column 3, even
  // with a step of NaN.
  EXPECT_EQ(draw(stay, &resets, 0, 1, nullptr, NAN), 1);
  EXPECT_EQ(drawing(), (Rows{"...#...", "#######", "...#...", "...#..."}));
  tagPOINT origin{2, INT_MIN};
  EXPECT_EQ(draw(stay, &resets, 1, 2, &origin, 2), 1);
  EXPECT_EQ(drawing(), (Rows{".......", ".#....#", ".#....#", "#######"}));
  EXPECT_EQ(resets, 3);
}

TEST_F(Wireframe, FailsWithAWhiteBitmapAndAReset) {
  ZIGZAGWIREFRAME zigzag{.waves = 1, .style = 3};
  EXPECT_EQ(draw(IMGZigzagWireframePoint, &zigzag, 3, 3), 0);
  EXPECT_EQ(zigzag.table, nullptr);
  MAPOBJECTWIREFRAME solid{50, 3};
  EXPECT_EQ(draw(IMGMapObjectWireframePoint, &solid, 3, 3), 0);
  EXPECT_EQ(drawing(), Rows(4, "......."));
  bitmap.reset();
  EXPECT_EQ(draw(stay, &resets, 3, 3), 0);
  // Without a bitmap the procedure is still called once, for the reset.
  EXPECT_EQ(resets, 1);
}

TEST_F(Wireframe, LinesLeaveOutTheirEndAndWhatLiesOutside) {
  const zeb::Handle<DrawingContext, DeleteDC> context(CreateCompatibleDC(nullptr));
  ASSERT_TRUE(SelectObject(context.get(), bitmap.get()));
  // A fill leaves out its right edge, so column 6 stays black.
  const tagRECT allButLastColumn{INT_MIN, INT_MIN, 6, INT_MAX};
  FillRect(context.get(), &allButLastColumn, GetStockObject(WHITE_BRUSH));
  // The line starts at the context's initial position 0, 0 and covers two pixels of row 0 and one
  // of row 1, without its end at column 3.
  LineTo(context.get(), 3, 1);
  MoveToEx(context.get(), 4, INT_MAX, nullptr);
  // Coming from far below, the line shows in rows 3 and 2 and stops short of row 1.
  LineTo(context.get(), 4, 1);
  EXPECT_EQ(drawing(), (Rows{"##....#", "..#...#", "....#.#", "....#.#"}));
}

}  // namespace
}  // namespace test

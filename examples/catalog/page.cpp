// Places on the sheet are in points, from the top-left corner of its text.

#include "examples/catalog/page.h"

#include <zebplatform/support/handles.h>
#include <zebplatform/support/pixels.h>
#include <zebplatform/support/tile_walk.h>

#include <cmath>
#include <numbers>
#include <string_view>

#include "examples/catalog/scatter.h"
#include "examples/catalog/scene.h"

namespace catalog {
namespace {

constexpr double kPointsPerInch = 72;
constexpr double kMargin = 30;
constexpr int kInk = 20;

// Letters are drawn on a grid of dots, in cells that make type of about 11 points.
constexpr double kDot = 1.1;
constexpr int kCellWidth = 5, kCellHeight = 13;
constexpr int kLetterWidth = 4;
// Each string is one row of dots through all the letters, top row first. A row has 44 dots, which
// at 4 to a letter makes 11 letters, so a new letter must lengthen all eight rows alike.
constexpr std::string_view kLetters[] = {
    "....#.......#...............#............#..",  //
    "....#.......#...............#...........###.",  //
    ".##.###..##.###.###..##.#..##..#####.###.#..",  //
    "...##..##..##..##..##..##..###.....##..#.#..",  //
    ".####..######..##..##..##..###...##.#..#.#..",  //
    "#..##..##...#..##..##..##..##.#.#....###.#..",  //
    ".######..####..##..#.##..####..#####...#..##",  //
    "....................................###.....",
};

// Calls `paint(x, y, pixel)` for each pixel.
template <class Paint>
void paintPixels(_RIMAGE* image, Paint&& paint) {
  // The walk hands out the image in blocks, not in rows, so `paint` must work from x and y alone.
  // The bounds of a block are inclusive, hence the <= in both loops.
  for (const zeb::Block group : zeb::TileWalk(image, RIPGetImageRect(image), RIP_WALK_WRITE)) {
    for (int y = group.rect.bottom; y <= group.rect.top; ++y) {
      for (int x = group.rect.left; x <= group.rect.right; ++x) paint(x, y, group.at(x, y));
    }
  }
}

bool isInked(double x, double y, unsigned seed) {
  constexpr int kLinesPerParagraph = 9, kLetterCount = kLetters[0].size() / kLetterWidth;
  const int line = static_cast<int>(y / kDot) / kCellHeight, row = static_cast<int>(y / kDot) % kCellHeight;
  if (row >= std::ssize(kLetters) || (line + 1) % kLinesPerParagraph == 0) return false;

  // Each line starts somewhere else in its first cell, as the letters of real type do not stand in columns.
  const int dot = static_cast<int>(x / kDot + kCellWidth * scatter(line, static_cast<int>(~seed)));
  // The fifth column of a cell has no dots and parts the letters.
  const int cell = dot / kCellWidth, column = dot % kCellWidth;
  // Draws beyond the last letter are the spaces.
  const auto letter = static_cast<int>(scatter(cell, line + static_cast<int>(seed << 10)) * (kLetterCount + 2));
  // The draw runs from 0 to 13, and 11 or more is a space. The tests on column and letter come
  // before the lookup because they keep its index inside the row.
  return column < kLetterWidth && letter < kLetterCount && kLetters[row][letter * kLetterWidth + column] == '#';
}

// Works out the grey of a pixel by mapping it back onto the turned sheet, in points, so that type
// keeps its printed size at any dpi.
class Scanner {
 public:
  explicit Scanner(const Page& page)
      : page_(page),
        pointsPerPixel_(kPointsPerInch / page.dpi),
        sine_(std::sin(page.degrees * std::numbers::pi / 180)),
        cosine_(std::cos(page.degrees * std::numbers::pi / 180)),
        halfWidth_(0.375 * page.width * pointsPerPixel_),
        halfHeight_(0.375 * page.height * pointsPerPixel_),
        looks_((300 + page.dpi - 1) / page.dpi) {}

  // Averages samples taken at the centres of equal squares within the pixel. With three looks they
  // lie 1/6, 1/2 and 5/6 of the way along each side.
  int grayOf(int x, int y) const {
    int sum = 0;
    for (int i = 0; i < looks_; ++i) {
      for (int j = 0; j < looks_; ++j) sum += grayAt(x + (i + 0.5) / looks_, y + (j + 0.5) / looks_);
    }
    return sum / (looks_ * looks_);
  }

 private:
  int grayAt(double x, double y) const {
    const double dx = (x - page_.width / 2.0) * pointsPerPixel_, dy = (y - page_.height / 2.0) * pointsPerPixel_;
    // Projects the offset from the scan's centre onto the sheet's own axes, so the tests that
    // follow can treat the sheet as upright.
    const double along = dx * cosine_ + dy * sine_, up = dy * cosine_ - dx * sine_;
    // The distance to the nearest edge, which is negative off the sheet.
    const double fromEdge = std::min(halfWidth_ - std::abs(along), halfHeight_ - std::abs(up));
    if (fromEdge < 0) return page_.lid;
    // The margin test has to come first: it ensures that both positions passed to isInked are
    // above zero.
    const bool inked =
        fromEdge > kMargin && isInked(along + halfWidth_ - kMargin, halfHeight_ - kMargin - up, page_.seed);
    return inked ? kInk : page_.paper;
  }

  Page page_;
  double pointsPerPixel_;
  double sine_, cosine_;
  // Half the sheet's sides in points, 0.375 being half of three quarters. A scan 2400 pixels wide
  // at 300 dpi gives 0.375 * 2400 * 0.24 = 216.
  double halfWidth_, halfHeight_;
  // This is 300 / dpi rounded up: 1 at 300 dpi and above, 3 at 100 and 4 at 75. The dpi must be
  // above zero.
  int looks_;  // Along each side of a pixel, so that a coarse scan has smooth letters too.
};

}  // namespace

Image paintPage(const Page& page) {
  const int resolution = page.dpi * RIP_RESOLUTION_PER_DPI;
  zeb::ImageHandle image = zeb::makeImage(R_IMG_RGB, page.width, page.height, RIP_TILED, resolution, resolution);
  const Scanner scanner(page);
  paintPixels(image.get(), [&](int x, int y, uint8_t* pixel) {
    // Grain of -6 to 6, drawn once for each pixel and added to all three bytes alike, so the scan
    // stays neutral grey.
    const int grain = static_cast<int>(12 * scatter(x, y)) - 6;
    std::fill_n(pixel, 3, zeb::saturate(scanner.grayOf(x, y) + grain));
  });
  return Image(image.release());
}

// Replaces the 300 dpi that paintScene records, then lays the screen over the finished scene in
// place.
Image paintPrint(int width, int height) {
  Image image = paintScene(width, height);
  RIPSetHRes(image.get(), 600 * RIP_RESOLUTION_PER_DPI);
  RIPSetVRes(image.get(), 600 * RIP_RESOLUTION_PER_DPI);
  paintPixels(image.get(), [](int x, int y, uint8_t* pixel) {
    constexpr float kRadiansPerPixel = 1.9f;
    // The two waves run along the two diagonals and add up to a grid of dots about 3.3 pixels
    // apart (2 pi / 1.9). Their sum lies between -2 and 2, so a sample moves by at most 60.
    const float screen =
        std::cos(kRadiansPerPixel * static_cast<float>(x + y)) + std::cos(kRadiansPerPixel * static_cast<float>(x - y));
    for (int plane = 0; plane < 3; ++plane) pixel[plane] = zeb::saturate(pixel[plane] + static_cast<int>(30 * screen));
  });
  return image;
}

}  // namespace catalog

// The wireframe preview: a grid over the bounds, each point moved by a distortion and joined to the one before.

#include <zebimg/effects/distort.h>
#include <zebplatform/support/handles.h>

#include <algorithm>
#include <optional>

#include "distort/geometry.h"

namespace zeb {
namespace {

constexpr double kLeastStep = 0.1;
// Any step beyond this gives a line its first point only.
constexpr double kLargestStep = 4.0 * MAX_BITMAP_SIDE;

// The grid along one of the two axes.
struct Ruler {
  // With a span of 99, a bitmap side of 200 and a step of 4, the scale is 2 pixels a unit and a
  // line has 50 points, 2 units apart. Five lines then lie 24.75 apart from offset 0, while a
  // single one without an origin goes to offset 50. A count below 1 still gives one line.
  Ruler(int from, double span, int bitmapSide, int wantedLines, const int32_t* origin, double step)
      : start(from),
        pixels(bitmapSide),
        scale(bitmapSide / (span + 1)),
        points(std::max(static_cast<int>(bitmapSide / step + 0.5), 1)),
        pointSpacing(step / scale),
        lines(std::clamp(wantedLines, 1, std::max(10 * bitmapSide, 1000))),
        firstLine(origin      ? *origin
                  : lines > 1 ? 0
                              : (span + 1) * 0.5),
        lineSpacing(lines > 1 ? span / (lines - 1) : 0) {}

  double point(int index) const { return start + index * pointSpacing; }
  // A point moved beyond the bounds is held at the bitmap's edge.
  int pixelOf(double coordinate) const { return wholeWithin((coordinate - start) * scale, 0, pixels - 1); }

  // The constructor fills these in the order they are declared. `pointSpacing` needs `scale`, and
  // `firstLine` and `lineSpacing` need `lines`, so those must stay ahead.
  double start;
  int pixels;
  double scale;
  int points;  // Of a line that runs along this axis.
  double pointSpacing;
  int lines;  // That cross it.
  double firstLine;
  double lineSpacing;
};

// The host's point function with its arguments.
struct Mover {
  // `point` is a copy that the function overwrites through the pointers. It gets the coordinates
  // both whole and unrounded, because the zigzag's function reads the first and the swirl's the
  // second.
  std::optional<Point> operator()(Point point) const {
    const auto whole = [](double value) { return wholeWithin(value, INT32_MIN, INT32_MAX); };
    if (!function(whole(point.x), whole(point.y), &point.x, &point.y, bounds, second, image, state))
      return std::nullopt;
    return point;
  }

  // Null outputs ask the function to reset its state, which for the zigzag frees the table.
  void reset() const { function(0, 0, nullptr, nullptr, nullptr, nullptr, image, state); }

  IMGWIREFRAMEPOINTPROC function;
  tagRECT* bounds;
  tagRECT* second;
  _RIMAGE* image;
  void* state;
};

// A context that draws into a bitmap in black on white. Throws if it cannot.
class Canvas {
 public:
  explicit Canvas(HBITMAP bitmap) {
    require(GetObjectW(bitmap, sizeof size_, &size_) && size_.bmWidth > 0);
    context_.reset(CreateCompatibleDC(nullptr));
    // If this throws, the destructor does not run, but `context_` is already built and still
    // deletes the context.
    oldBitmap_ = require(SelectObject(context(), bitmap));
    oldPen_ = SelectObject(context(), GetStockObject(BLACK_PEN));
    clear();
  }

  // This body runs before `context_` is destroyed, so the bitmap is out of the context by the time
  // that is deleted.
  ~Canvas() {
    SelectObject(context(), oldBitmap_);
    SelectObject(context(), oldPen_);
  }

  HDC context() const { return context_.get(); }
  const BITMAP& size() const { return size_; }

  void clear() const {
    const tagRECT all{0, 0, size_.bmWidth, size_.bmHeight};
    FillRect(context(), &all, GetStockObject(WHITE_BRUSH));
  }

 private:
  BITMAP size_{};
  Handle<DrawingContext, DeleteDC> context_;
  HGDIOBJ oldBitmap_;
  HGDIOBJ oldPen_;
};

enum class Direction { kHorizontal, kVertical };

struct Grid {
  bool drawLine(Direction direction, double level) const {
    const bool isHorizontal = direction == Direction::kHorizontal;
    const Ruler& along = isHorizontal ? across : up;
    tagPOINT pen{};
    for (int i = 0; i < along.points; ++i) {
      const std::optional<Point> moved =
          move(isHorizontal ? Point{along.point(i), level} : Point{level, along.point(i)});
      if (!moved) return false;
      // Bitmap rows count downwards and the grid's upwards, so in a bitmap 200 high the lowest
      // point falls on row 199.
      const tagPOINT next{across.pixelOf(moved->x), up.pixels - 1 - up.pixelOf(moved->y)};
      if (i == 0) MoveToEx(context, next.x, next.y, nullptr);
      // With a step below 1 several points can share a pixel, and those need no line.
      if (i > 0 && next != pen) LineTo(context, next.x, next.y);
      pen = next;
    }
    // A line leaves out its end, so it is drawn one pixel on.
    isHorizontal ? LineTo(context, pen.x + 1, pen.y) : LineTo(context, pen.x, pen.y - 1);
    return true;
  }

  bool drawLines(Direction direction) const {
    const Ruler& crossed = direction == Direction::kHorizontal ? up : across;
    double offset = crossed.firstLine;
    for (int i = 0; i < crossed.lines; ++i, offset += crossed.lineSpacing) {
      if (!drawLine(direction, crossed.start + offset)) return false;
    }
    return true;
  }

  HDC context;
  const Mover& move;
  Ruler across;
  Ruler up;
};

bool drawGrid(const Canvas& canvas, const Mover& move, const tagPOINT* origin, int rows, int columns, double step) {
  const tagRECT& bounds = *move.bounds;
  const Point span = diagonalOf(bounds);
  // The comparison is this way round so that a step that is not a number also becomes the least
  // one.
  step = step > kLeastStep ? std::min(step, kLargestStep) : kLeastStep;
  const Grid grid{
      canvas.context(), move,
      Ruler(bounds.left, std::abs(span.x), canvas.size().bmWidth, columns, origin ? &origin->x : nullptr, step),
      Ruler(bounds.bottom, std::abs(span.y), canvas.size().bmHeight, rows, origin ? &origin->y : nullptr, step)};
  return grid.drawLines(Direction::kHorizontal) && grid.drawLines(Direction::kVertical);
}

}  // namespace
}  // namespace zeb

using namespace zeb;

int IMGWireframePreview(HBITMAP bitmap, _RIMAGE* image, tagRECT* bounds, tagRECT* second, tagPOINT* origin, int rows,
                        int columns, double step, void* pointFn, void* state) {
  const Mover move{reinterpret_cast<IMGWIREFRAMEPOINTPROC>(pointFn), bounds, second, image, state};
  const bool isDrawn = guard(false, [&] {
    const Canvas canvas(bitmap);
    // The host's function may throw.
    if (pointFn && bounds && guard(false, [&] { return drawGrid(canvas, move, origin, rows, columns, step); }))
      return true;
    // Wipes whatever part of the grid was drawn before a point was refused or the function threw.
    canvas.clear();
    return false;
  });
  // The reset follows a failed drawing too, so that a state which holds memory gives it back. If
  // the function throws here, the answer is 0 even for a finished grid.
  return guard(0, [&] {
    if (pointFn) move.reset();
    return int{isDrawn};
  });
}

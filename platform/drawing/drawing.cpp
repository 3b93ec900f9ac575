/*
 * Paints rectangles and one-pixel lines into grey bitmaps in memory. Bitmaps, pens and brushes
 * share one struct, and `GetObjectW`, `SelectObject` and `FillRect` check its kind. A context
 * borrows the bitmap and pen selected into it and keeps the pen position, which `MoveToEx` sets
 * and `LineTo` advances. A bitmap must therefore outlive its selection: put the previous one back,
 * or delete the context, before `DeleteObject`.
 */
#include <zebplatform/drawing.h>
#include <zebplatform/support/guard.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

struct DrawingObject {
  enum Kind { kBitmap, kPen, kBrush };

  uint8_t* row(int64_t y) const { return pixels.get() + y * width; }

  Kind kind;
  uint8_t grey = 0;  // Of a pen or a brush.
  int width = 0;
  int height = 0;
  std::unique_ptr<uint8_t[]> pixels;  // Null for the stock objects.
};

// Neither pointer is ever null: both start at static objects and `SelectObject` puts in only
// checked handles, so drawing follows them unchecked.
struct DrawingContext {
  HBITMAP bitmap;
  HGDIOBJ pen;
  tagPOINT position;
};

namespace zeb {
namespace {

// Never written: they are not const only because handles are not.
constinit DrawingObject noBitmap{DrawingObject::kBitmap};
constinit DrawingObject blackPen{DrawingObject::kPen, 0};
constinit DrawingObject whiteBrush{DrawingObject::kBrush, 255};

bool is(const DrawingObject* object, DrawingObject::Kind kind) { return object && object->kind == kind; }

// Calls `plot(x, y)` for the pixel nearest to the line in each of its columns, the end's excepted, that lies in
// 0..width - 1. The line is no steeper than the diagonal.
template <class Plot>
void traceFlatLine(tagPOINT from, tagPOINT to, int width, Plot&& plot) {
  const double run = static_cast<double>(to.x) - from.x, rise = static_cast<double>(to.y) - from.y;
  const int last = std::min(std::max(from.x, to.x), width - 1);
  for (int x = std::max(std::min(from.x, to.x), 0); x <= last; ++x) {
    // Leaving out the end also keeps a line of no length from dividing by a zero `run`. From (0,
    // 0) to (4, 2) the offsets 0, 0.5, 1 and 1.5 round to rows 0, 1, 1 and 2.
    if (x != to.x) plot(x, from.y + std::llround((static_cast<double>(x) - from.x) * rise / run));
  }
}

void drawLine(const DrawingObject& bitmap, tagPOINT from, tagPOINT to, uint8_t grey) {
  const auto plot = [&](int64_t x, int64_t y) {
    if (0 <= x && x < bitmap.width && 0 <= y && y < bitmap.height) bitmap.row(y)[x] = grey;
  };
  if (std::abs(int64_t{to.x} - from.x) >= std::abs(int64_t{to.y} - from.y)) {
    traceFlatLine(from, to, bitmap.width, plot);
  } else {
    // A steep line is traced with x and y swapped, so that each row gets one pixel, and the lambda
    // swaps them back.
    traceFlatLine({from.y, from.x}, {to.y, to.x}, bitmap.height, [&](int64_t y, int64_t x) { plot(x, y); });
  }
}

}  // namespace
}  // namespace zeb

using namespace zeb;

HBITMAP CreateMemoryBitmap(int width, int height) {
  if (std::min(width, height) < 1 || std::max(width, height) > MAX_BITMAP_SIDE) return nullptr;
  return guard<HBITMAP>(nullptr, [&] {
    auto pixels = std::make_unique<uint8_t[]>(static_cast<size_t>(width) * height);
    return new DrawingObject{DrawingObject::kBitmap, 0, width, height, std::move(pixels)};
  });
}

void DeleteObject(HGDIOBJ object) {
  // Only created bitmaps have pixels; the other objects are static and must not reach `delete`.
  if (object && object->pixels) delete object;
}

int GetObjectW(HGDIOBJ bitmap, int size, BITMAP* description) {
  if (!is(bitmap, DrawingObject::kBitmap) || !description || size < int{sizeof(BITMAP)}) return 0;
  *description = {bitmap->width, bitmap->height, bitmap->pixels.get()};
  return sizeof(BITMAP);
}

HGDIOBJ GetStockObject(int which) {
  return which == WHITE_BRUSH ? &whiteBrush : which == BLACK_PEN ? &blackPen : nullptr;
}

HDC CreateCompatibleDC(HDC) { return new (std::nothrow) DrawingContext{&noBitmap, &blackPen, {0, 0}}; }

void DeleteDC(HDC context) { delete context; }

HGDIOBJ SelectObject(HDC context, HGDIOBJ object) {
  if (!context) return nullptr;
  if (is(object, DrawingObject::kBitmap)) return std::exchange(context->bitmap, object);
  return is(object, DrawingObject::kPen) ? std::exchange(context->pen, object) : nullptr;
}

int FillRect(HDC context, const tagRECT* rect, HGDIOBJ brush) {
  if (!context || !rect || !is(brush, DrawingObject::kBrush)) return 0;
  const DrawingObject& bitmap = *context->bitmap;
  // Holding `right` at `left` or above makes a reversed rectangle empty: 5 to 2 in a width of 10
  // becomes 5 to 5.
  const int left = std::clamp(rect->left, 0, bitmap.width), right = std::clamp(rect->right, left, bitmap.width);
  for (int y = std::max(rect->top, 0); y < std::min(rect->bottom, bitmap.height); ++y) {
    std::fill(bitmap.row(y) + left, bitmap.row(y) + right, brush->grey);
  }
  return 1;
}

int MoveToEx(HDC context, int x, int y, tagPOINT* previous) {
  if (!context) return 0;
  if (previous) *previous = context->position;
  context->position = {x, y};
  return 1;
}

int LineTo(HDC context, int x, int y) {
  if (!context) return 0;
  // The pen moves even if nothing is painted, and the end pixel left out here is where the next
  // line starts.
  drawLine(*context->bitmap, std::exchange(context->position, {x, y}), {x, y}, context->pen->grey);
  return 1;
}

// Just enough drawing for previews: grey bitmaps in memory, filled rectangles and thin lines.
// Unlike an image, a bitmap has pixel (0, 0) at its top left. Functions that answer an int answer 0 when they fail, as
// they do for a null handle. A bitmap or a context serves one thread at a time.
#pragma once

#include <zebplatform/export.h>
#include <zebplatform/rect.h>

#include <cstdint>

struct DrawingObject;
struct DrawingContext;

using HGDIOBJ = DrawingObject*;  ///< A bitmap, a pen or a brush.
using HBITMAP = HGDIOBJ;
using HDC = DrawingContext*;  ///< What drawing goes through: a bitmap, a pen and the pen's position.

struct BITMAP {
  int32_t bmWidth;
  int32_t bmHeight;
  uint8_t* bmBits;  ///< The bitmap's own pixels: a grey byte each, top row first, the rows not padded.
};

/// The largest width or height of a bitmap.
inline constexpr int MAX_BITMAP_SIDE = 1 << 15;

/// A black bitmap; null for a side outside 1..`MAX_BITMAP_SIDE`, and when memory runs out.
ZEB_API HBITMAP CreateMemoryBitmap(int width, int height);
/// Deletes a bitmap that is selected into no context. Null and the stock objects are ignored.
ZEB_API void DeleteObject(HGDIOBJ object);
/// Describes a bitmap. `size` is `sizeof(BITMAP)`.
ZEB_API int GetObjectW(HGDIOBJ bitmap, int size, BITMAP* description);

enum STOCK_OBJECT : int { WHITE_BRUSH = 0, BLACK_PEN = 7 };

/// One of the objects that always exist; null for another number.
ZEB_API HGDIOBJ GetStockObject(int which);

/// A context with the black pen at (0, 0) and a bitmap of no pixels; null when memory runs out. Pass null for `like`.
ZEB_API HDC CreateCompatibleDC(HDC like);
/// Deletes a context, but not the objects in it. Null is ignored.
ZEB_API void DeleteDC(HDC context);
/// Puts a bitmap or a pen into the context and answers the one that it replaces; null for anything else.
ZEB_API HGDIOBJ SelectObject(HDC context, HGDIOBJ object);

/// Paints the columns from `left` up to but without `right`, in the rows from `top` down to but without `bottom`.
ZEB_API int FillRect(HDC context, const tagRECT* rect, HGDIOBJ brush);
/// Moves the pen without drawing. `previous` (may be null) receives where it was.
ZEB_API int MoveToEx(HDC context, int x, int y, tagPOINT* previous);
/// Moves the pen, painting the line's pixels but for the last. What falls outside the bitmap is left out.
ZEB_API int LineTo(HDC context, int x, int y);

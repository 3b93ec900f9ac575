#pragma once

#include <algorithm>
#include <cstdint>

struct tagPOINT {
  int32_t x;
  int32_t y;

  constexpr bool operator==(const tagPOINT&) const = default;
};

/// A rectangle of pixels, inclusive on all sides. y grows upward, so `top >= bottom` unless it is empty.
///
/// The arithmetic here is for rectangles of an image's magnitude. Cut one that comes from outside down to an image
/// first; the comparisons and `RIPIntersectRRect` are safe for any coordinates.
struct tagRECT {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;

  /// The rectangle of the given size whose bottom-left pixel is (x, y).
  static constexpr tagRECT at(int x, int y, int width, int height) { return {x, y + height - 1, x + width - 1, y}; }

  constexpr int width() const { return right - left + 1; }
  constexpr int height() const { return top - bottom + 1; }
  constexpr bool contains(int64_t x, int64_t y) const { return left <= x && x <= right && bottom <= y && y <= top; }
  constexpr bool contains(const tagRECT& r) const { return contains(r.left, r.bottom) && contains(r.right, r.top); }
  constexpr bool operator==(const tagRECT&) const = default;
};

/// What records reset their rectangles to.
inline constexpr tagRECT RIP_EMPTY_RECT{0, -1, -1, 0};

constexpr bool RIPIsRRectEmpty(const tagRECT& r) { return r.right < r.left || r.top < r.bottom; }

/// The pixels that lie in both rectangles; `RIP_EMPTY_RECT` when there are none.
[[nodiscard]] constexpr tagRECT RIPIntersectRRect(const tagRECT& a, const tagRECT& b) {
  const tagRECT both{std::max(a.left, b.left), std::min(a.top, b.top), std::min(a.right, b.right),
                     std::max(a.bottom, b.bottom)};
  return RIPIsRRectEmpty(both) ? RIP_EMPTY_RECT : both;
}

/// The smallest rectangle that holds both.
[[nodiscard]] constexpr tagRECT RIPUnionRRect(const tagRECT& a, const tagRECT& b) {
  if (RIPIsRRectEmpty(a)) return b;
  if (RIPIsRRectEmpty(b)) return a;
  return {std::min(a.left, b.left), std::max(a.top, b.top), std::max(a.right, b.right), std::min(a.bottom, b.bottom)};
}

/// The rectangle moved right by dx and up by dy. Sides stop at the ends of `int32_t`.
[[nodiscard]] constexpr tagRECT RIPOffsetRRect(const tagRECT& r, int64_t dx, int64_t dy) {
  const auto side = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  return {side(r.left + dx), side(r.top + dy), side(r.right + dx), side(r.bottom + dy)};
}

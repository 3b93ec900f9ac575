// Rectangles of pixels in memory, addressed by image coordinates. Not for one-bit images.
#pragma once

#include <zebplatform/raster.h>
#include <zebplatform/support/guard.h>
#include <zebplatform/support/internal.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>
#include <vector>

namespace zeb {

/// The distance of rows that are padded to 4 bytes.
constexpr int64_t paddedStride(int64_t rowBytes) { return (rowBytes + 3) / 4 * 4; }

inline int pixelBytesOf(const _RIMAGE* image) { return RIPGetNumPlanesFromType(RIPGetImageType(image)); }

/// A view of the pixels of `rect`; it owns nothing.
template <class Byte>
struct BasicBlock {
  Byte* data = nullptr;  ///< The bottom-left pixel; null for no block.
  int stride = 0;        ///< Bytes from a row to the one above.
  tagRECT rect = RIP_EMPTY_RECT;
  int pixelBytes = 0;

  explicit operator bool() const { return data != nullptr; }
  operator BasicBlock<const Byte>() const requires(!std::is_const_v<Byte>) { return {data, stride, rect, pixelBytes}; }

  int rowBytes() const { return rect.width() * pixelBytes; }
  Byte* at(int x, int y) const {
    return data + std::ptrdiff_t{y - rect.bottom} * stride + std::ptrdiff_t{x - rect.left} * pixelBytes;
  }
  std::span<Byte> row(int y) const { return {at(rect.left, y), static_cast<size_t>(rowBytes())}; }
  /// The pixels of `inner`, which lies inside this block.
  BasicBlock part(const tagRECT& inner) const { return {at(inner.left, inner.bottom), stride, inner, pixelBytes}; }
  /// The same pixels under coordinates that are greater by (dx, dy).
  BasicBlock moved(int dx, int dy) const { return {data, stride, RIPOffsetRRect(rect, dx, dy), pixelBytes}; }
};

using Block = BasicBlock<uint8_t>;
using ConstBlock = BasicBlock<const uint8_t>;

/// The pixels of a locked tile.
inline Block blockOf(const RIPTILE& tile) {
  return {tile.data, tile.bytesPerLine, tile.rect(), RIPGetNumPlanesFromType(tile.pixelFormat)};
}

/// A block with zero-filled memory of its own, its rows padded to 4 bytes.
class OwnedBlock : public Block {
 public:
  OwnedBlock() = default;
  OwnedBlock(const tagRECT& area, int bytesPerPixel) {
    const int64_t rowDistance = paddedStride(int64_t{area.width()} * bytesPerPixel);
    require(rowDistance <= INT32_MAX);
    storage_.resize(static_cast<size_t>(rowDistance * area.height()));
    static_cast<Block&>(*this) = {storage_.data(), static_cast<int>(rowDistance), area, bytesPerPixel};
  }
  OwnedBlock(OwnedBlock&&) = default;
  OwnedBlock& operator=(OwnedBlock&&) = default;

 private:
  std::vector<uint8_t> storage_;
};

/// Fills `out` from the same place in an image, inside which it lies. Throws on failure.
inline void readBlock(const _RIMAGE* image, const Block& out) {
  const tagRECT& r = out.rect;
  require(RIPGetImageDataEx(image, r.left, r.bottom, r.width(), r.height(), out.stride, out.data));
}

/// A copy of `rect`, which lies inside the image. Throws on failure.
inline OwnedBlock copyOf(const _RIMAGE* image, const tagRECT& rect) {
  OwnedBlock block(rect, pixelBytesOf(image));
  readBlock(image, block);
  return block;
}

/// Stores `in` at the same place in an image, inside which it lies. Throws on failure.
inline void writeBlock(_RIMAGE* image, const ConstBlock& in) {
  const tagRECT& r = in.rect;
  require(RIPSetImageData(image, r.left, r.bottom, r.width(), r.height(), in.stride, in.data, 0));
}

/// Sets `count` pixels to `pixel`, which lies elsewhere.
inline void fillPixels(uint8_t* out, size_t count, const uint8_t* pixel, size_t pixelBytes) {
  const size_t size = count * pixelBytes;
  if (size == 0) return;
  std::memcpy(out, pixel, pixelBytes);
  for (size_t done = pixelBytes; done < size; done *= 2) std::memcpy(out + done, out, std::min(done, size - done));
}

}  // namespace zeb

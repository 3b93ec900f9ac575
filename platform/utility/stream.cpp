#include <zebplatform/stream.h>
#include <zebplatform/support/guard.h>

#include <algorithm>

namespace KvoUtils {

Stream::~Stream() = default;

bool Stream::Seek(uint64_t position) {
  if (position > size_) return false;
  position_ = position;
  return true;
}

bool Stream::Read(void* data, size_t size) {
  if (size > size_ - position_) return false;
  valid_ = valid_ && ReadAt(position_, static_cast<uint8_t*>(data), size);
  if (valid_) position_ += size;
  return valid_;
}

bool Stream::Write(const void* data, size_t size) {
  valid_ = valid_ && WriteAt(position_, static_cast<const uint8_t*>(data), size);
  if (valid_) position_ += size;
  size_ = std::max(size_, position_);
  return valid_;
}

bool MemoryStream::ReadAt(uint64_t position, uint8_t* data, size_t size) {
  std::copy_n(bytes_.data() + position, size, data);
  return true;
}

bool MemoryStream::WriteAt(uint64_t position, const uint8_t* data, size_t size) {
  return zeb::guard(false, [&] {
    bytes_.resize(std::max<size_t>(bytes_.size(), position + size));
    std::copy_n(data, size, bytes_.data() + position);
    return true;
  });
}

}  // namespace KvoUtils

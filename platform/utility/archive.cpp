#include <zebplatform/archive.h>
#include <zebplatform/support/guard.h>

namespace KvoUtils::Serialization {

bool OutputArchive::WriteBytes(const void* data, size_t size) {
  return GetStatus() && Require(stream_.Write(data, size));
}

bool OutputArchive::PushTag() {
  return Require(zeb::guard(false, [&] {
    openTags_.push_back(stream_.GetPosition());
    return true;
  }));
}

bool OutputArchive::EndTag() {
  if (!Require(!openTags_.empty())) return false;
  const uint64_t start = openTags_.back(), end = stream_.GetPosition();
  openTags_.pop_back();
  const auto length = static_cast<uint32_t>(end - start);
  return Require(length == end - start && stream_.Seek(start - sizeof length) && stream_.WriteValues(length) &&
                 stream_.Seek(end));
}

bool InputArchive::ReadBytes(void* data, size_t size) { return GetStatus() && Require(stream_.Read(data, size)); }

bool InputArchive::PutBack(size_t size) {
  return GetStatus() && Require(size <= stream_.GetPosition() && stream_.Seek(stream_.GetPosition() - size));
}

bool InputArchive::SkipTag(uint32_t length) {
  return GetStatus() && Require(stream_.Seek(stream_.GetPosition() + length));
}

}  // namespace KvoUtils::Serialization

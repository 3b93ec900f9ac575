// Hints to the system about the pages of a large buffer.
#pragma once

#include <sys/mman.h>
#include <zebplatform/support/internal.h>

#include <cstddef>
#include <memory>

namespace zeb {

/// Gives the system `advice` (one of `madvise`'s) for the whole pages that lie within `size` bytes from `memory`. It
/// is only a hint, and a buffer that holds no whole page gets none.
inline void adviseWholePages(void* memory, size_t size, int advice) {
  constexpr size_t kPage = 4096;
  if (std::align(kPage, kPage, memory, size)) madvise(memory, size / kPage * kPage, advice);
}

}  // namespace zeb

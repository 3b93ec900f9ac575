#include "tests/memory/allocator.h"

#include <zebplatform/tasks.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <latch>
#include <new>

namespace {

std::atomic<long> allocationsToGo{-1};
std::atomic<size_t> bytesAllocated{0};

void* allocate(size_t size) noexcept {
  if (allocationsToGo-- == 0) return nullptr;
  bytesAllocated += size;
  return std::malloc(size ? size : 1);
}

void* allocateOrThrow(size_t size) {
  if (void* memory = allocate(size)) return memory;
  throw std::bad_alloc();
}

// A thread that is just starting allocates for the address sanitizer, which does not survive a failure. So the pool's
// threads are all made to show themselves first.
void awaitPoolThreads() {
  static int running = 1;
  const int count = MTGetCPUCount();
  if (count <= running) return;
  std::latch allStarted(count);
  const auto meet = [](const MTTASKFNDATA* task) -> int {
    static_cast<std::latch*>(task->taskData)->arrive_and_wait();
    return MT_DONE;
  };
  MTRunTasks(count, meet, &allStarted, nullptr, 0, nullptr, 0);
  running = count;
}

}  // namespace

// Not instrumented, and calling nothing before it is asked to fail: the loader uses it before the sanitizers are up.
extern "C" __attribute__((no_sanitize("address", "undefined"))) void* calloc(size_t count, size_t size) noexcept {
  void* memory = size == 0 || count <= SIZE_MAX / size ? allocate(count * size) : nullptr;
  if (memory) explicit_bzero(memory, count * size);  // A memset here would be compiled into a call of this function.
  return memory;
}

void* operator new(size_t size) { return allocateOrThrow(size); }
void* operator new[](size_t size) { return allocateOrThrow(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

namespace test {

bool withFailingAllocation(long index, const std::function<void()>& work) {
  awaitPoolThreads();
  allocationsToGo = index;
  work();
  return allocationsToGo.exchange(-1) < 0;
}

size_t bytesAllocatedBy(const std::function<void()>& work) {
  const size_t before = bytesAllocated;
  work();
  return bytesAllocated - before;
}

}  // namespace test

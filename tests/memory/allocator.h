// This test program's `operator new` and `calloc`, which are all that the libraries allocate with, can be made to fail.
#pragma once

#include <cstddef>
#include <functional>

namespace test {

/// Runs `work` while allocation number `index` from now, counted from 0, fails. Answers whether it came to that one.
bool withFailingAllocation(long index, const std::function<void()>& work);

/// The bytes that `work` allocates, whether or not it releases them again.
size_t bytesAllocatedBy(const std::function<void()>& work);

}  // namespace test

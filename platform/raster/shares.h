// Work on parts of an image that do not touch one another, shared out among the processors.
#pragma once

#include <zebplatform/support/guard.h>
#include <zebplatform/tasks.h>

#include <algorithm>
#include <cstdint>
#include <type_traits>

namespace zeb {

/// Calls `work(from, to)` for shares of the numbers `first` to `last`, at once on the task runner: a few shares for
/// each processor, which each take the next as soon as they are done, so that one that is slowed down holds up no
/// others; none of fewer than `grain` numbers. Throws if any share did.
template <class Work>
void forEachShare(int first, int last, int grain, Work&& work) {
  constexpr int kSharesPerProcessor = 4;
  struct Job {
    int first;
    int64_t count;
    std::remove_reference_t<Work>* work;
  };
  const int64_t count = int64_t{last} - first + 1;
  if (count <= 0) return;
  const int cpuCount = MTGetCPUCount();
  const int most = cpuCount == 1 ? 1 : kSharesPerProcessor * cpuCount;
  const int shares = static_cast<int>(std::clamp<int64_t>(count / std::max(grain, 1), 1, most));
  if (shares == 1) return work(first, last);

  Job job{first, count, &work};
  const MTTASKFN share = [](const MTTASKFNDATA* task) {
    const Job& own = *static_cast<const Job*>(task->taskData);
    const auto from = static_cast<int>(own.first + own.count * task->taskIndex / task->taskCount);
    const auto to = static_cast<int>(own.first + own.count * (task->taskIndex + 1) / task->taskCount - 1);
    (*own.work)(from, to);
    return static_cast<int>(MT_DONE);
  };
  require(MTRunTasks(shares, share, &job, nullptr, 0, nullptr, 0) == MT_DONE);
}

}  // namespace zeb

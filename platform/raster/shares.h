// Work on parts of an image that do not touch one another, shared out among the processors.
#pragma once

#include <zebplatform/support/guard.h>
#include <zebplatform/support/shares.h>

#include <type_traits>

namespace zeb {

/// Calls `work(from, to)` for the `Shares` of the numbers `first` to `last`, at once on the task runner; none has fewer
/// than `grain` numbers. Throws if any share did.
template <class Work>
void forEachShare(int first, int last, int grain, Work&& work) {
  struct Job {
    Shares shares;
    std::remove_reference_t<Work>* work;
  };
  if (last < first) return;
  Job job{Shares(first, last, grain), &work};
  if (job.shares.count() == 1) return work(first, last);

  const MTTASKFN share = [](const MTTASKFNDATA* task) {
    const Job& own = *static_cast<const Job*>(task->taskData);
    const auto [from, to] = own.shares[task->taskIndex];
    (*own.work)(from, to);
    return static_cast<int>(MT_DONE);
  };
  require(MTRunTasks(job.shares.count(), share, &job, nullptr, 0, nullptr, 0) == MT_DONE);
}

}  // namespace zeb

/*
 * Cuts a range of steps into shares and runs them as tasks that read one job record on the
 * caller's stack.
 */
#include "engine/steps_at_once.h"

#include <zebplatform/support/guard.h>
#include <zebplatform/support/shares.h>

#include "engine/task_results.h"

namespace zeb {
namespace {

struct StepJob {
  Shares shares;
  IMGPROGRESS* progress;
  StepRunner runner;
  void* work;
};

int IMGStepTask(const MTTASKFNDATA* task) {
  const auto& job = *static_cast<const StepJob*>(task->taskData);
  const Share share = job.shares[task->taskIndex];
  // Every share reports through its own record, which starts from the caller's tick count, so
  // tasks never write to a shared one.
  IMGPROGRESS progress{task->progressCallback, task->progressUserData, job.progress ? job.progress->ticks : 0};
  const int result = guard<int>(IMG_ERR_MEMORY, [&] {
    return job.runner(share.first, share.last, job.progress ? &progress : nullptr, job.work);
  });
  if (result != IMG_OK) MTAbortTasks(task);
  return taskResultOf(result);
}

}  // namespace

// A stage is cut as finely as a run is.
int IMGRunStepsAtOnce(int first, int last, IMGPROGRESS* progress, StepRunner runner, void* work) {
  StepJob job{Shares(first, last), progress, runner, work};
  // A lone share skips the task runner, so its answer comes back untranslated and what it throws
  // is not caught here.
  if (job.shares.count() == 1) return runner(first, last, progress, work);
  return runResultOf(MTRunTasks(job.shares.count(), IMGStepTask, &job, progress ? progress->callback : nullptr,
                                progress ? progress->userData : 0, nullptr, 0));
}

}  // namespace zeb

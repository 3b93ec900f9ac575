#include "engine/steps_at_once.h"

#include <zebplatform/support/guard.h>
#include <zebplatform/tasks.h>

#include <algorithm>

namespace zeb {
namespace {

struct StepJob {
  int first;
  int64_t count;
  IMGPROGRESS* progress;
  StepRunner runner;
  void* work;
};

int IMGStepTask(const MTTASKFNDATA* task) {
  const auto& job = *static_cast<const StepJob*>(task->taskData);
  const int from = static_cast<int>(job.first + job.count * task->taskIndex / task->taskCount);
  const int to = static_cast<int>(job.first + job.count * (task->taskIndex + 1) / task->taskCount - 1);
  IMGPROGRESS progress{task->progressCallback, task->progressUserData, job.progress ? job.progress->ticks : 0};
  const int result =
      guard<int>(IMG_ERR_MEMORY, [&] { return job.runner(from, to, job.progress ? &progress : nullptr, job.work); });
  if (result != IMG_OK) MTAbortTasks(task);
  return result == IMG_OK ? MT_DONE : result == IMG_CANCELLED ? MT_CANCELLED : MT_OUT_OF_MEMORY;
}

}  // namespace

int IMGRunStepsAtOnce(int first, int last, IMGPROGRESS* progress, StepRunner runner, void* work) {
  const int64_t count = int64_t{last} - first + 1;
  const int tasks = static_cast<int>(std::min<int64_t>(MTGetCPUCount(), count));
  if (tasks <= 1) return runner(first, last, progress, work);

  StepJob job{first, count, progress, runner, work};
  const int result = MTRunTasks(tasks, IMGStepTask, &job, progress ? progress->callback : nullptr,
                                progress ? progress->userData : 0, nullptr, 0);
  switch (result) {
    case MT_DONE: return IMG_OK;
    case MT_CANCELLED: return IMG_CANCELLED;
    case MT_OUT_OF_MEMORY: return IMG_ERR_MEMORY;
    default: return IMG_ERR_FAILED;
  }
}

}  // namespace zeb

#include "engine/steps_at_once.h"

#include <zebplatform/support/guard.h>
#include <zebplatform/tasks.h>

#include <algorithm>

#include "engine/task_results.h"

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
  return taskResultOf(result);
}

// A few runs for each processor, which each take the next as soon as they are done, so that a processor that is slowed
// down holds up none of the others.
constexpr int kRunsPerProcessor = 4;

}  // namespace

int IMGRunStepsAtOnce(int first, int last, IMGPROGRESS* progress, StepRunner runner, void* work) {
  const int64_t count = int64_t{last} - first + 1;
  const int cpuCount = MTGetCPUCount();
  const int tasks = static_cast<int>(std::min<int64_t>(cpuCount == 1 ? 1 : kRunsPerProcessor * cpuCount, count));
  if (tasks <= 1) return runner(first, last, progress, work);

  StepJob job{first, count, progress, runner, work};
  return runResultOf(MTRunTasks(tasks, IMGStepTask, &job, progress ? progress->callback : nullptr,
                                progress ? progress->userData : 0, nullptr, 0));
}

}  // namespace zeb

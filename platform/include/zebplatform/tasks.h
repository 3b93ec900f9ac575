// The task runner: a pool of threads that outlives a run and that several host threads may use at once.
#pragma once

#include <zebplatform/export.h>

#include <cstdint>

/// Receives `done` out of `total` and answers 0 to stop the work.
using MTPROGRESSPROC = int32_t (*)(uint32_t done, uint32_t total, uint64_t userData);

/// What a task answers, and `MTRunTasks` for all of them.
enum MT_RESULT : int { MT_DONE = 0, MT_CANCELLED = 1, MT_FAILED = 2, MT_OUT_OF_MEMORY = 5 };

/// What a task is handed.
struct MTTASKFNDATA {
  int taskCount;
  int taskIndex;                    ///< From 0.
  MTPROGRESSPROC progressCallback;  ///< Takes this task's own progress; answers 0 once the run is aborted.
  uint64_t progressUserData;        ///< To be passed to `progressCallback`.
  void* taskData;                   ///< As given to `MTRunTasks`.
};

using MTTASKFN = int (*)(const MTTASKFNDATA* task);

/// How many processors a run may use.
ZEB_API int MTGetCPUCount();

/// Sets that number for the whole process (at most 256). 0, the default, means all that the process may use.
ZEB_API void MTSetCPUCount(int count);

/// Runs `task` once for each index, concurrently on as many threads as `MTGetCPUCount()` allows, and returns when all
/// have ended. The calling thread takes part; a thread that has done one task takes the next that nobody has taken.
///
/// `callback` (may be null) gets the tasks' combined progress, never decreasing and always on the calling thread; its
/// answer 0 aborts the run. The result is `MT_DONE` if every task gave that. A failure outranks a cancellation, since
/// the other tasks' stopping is then only its consequence. The callback is not called before some task has reported.
/// The last two arguments are reserved: pass null and 0.
ZEB_API int MTRunTasks(int taskCount, MTTASKFN task, void* taskData, MTPROGRESSPROC callback, uint64_t userData,
                       void* reserved, int flags);

/// Aborts the run that `task` belongs to: tasks yet to start are dropped, the others are told at their next report.
ZEB_API void MTAbortTasks(const MTTASKFNDATA* task);

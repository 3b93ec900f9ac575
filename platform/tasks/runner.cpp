// The thread pool.
//
// A run lives on its caller's stack and is listed with the pool while it has tasks that nobody has taken. The caller
// takes tasks like any pool thread, so a run ends even if no thread can be started or all are busy, and a task may
// start a run of its own. Only the caller talks to the host: tasks leave their progress in the run, and the caller
// passes it on when its own task reports, or when it is woken while waiting for the rest.

#include <zebplatform/support/guard.h>
#include <zebplatform/support/process_wide.h>
#include <zebplatform/tasks.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace zeb {
namespace {

constexpr uint32_t kStepsPerTask = 1024;

class Run {
 public:
  Run(int taskCount, MTTASKFN function, void* taskData, MTPROGRESSPROC callback, uint64_t userData)
      : taskCount_(taskCount),
        helperLimit_(std::min(taskCount, MTGetCPUCount()) - 1),
        function_(function),
        taskData_(taskData),
        callback_(callback),
        userData_(userData) {}

  // How many pool threads may work for the run at once, beside its caller.
  int helperLimit() const { return helperLimit_; }

  // The pool calls these under its lock.
  bool hasUntakenTask() const { return taken_ < taskCount_; }
  bool wantsHelper() const { return hasUntakenTask() && helpers_ < helperLimit_; }
  int takeTask() { return taken_++; }
  void helperStarts() { ++helpers_; }
  void helperEnds() { --helpers_; }

  // `beforeEnding()` is called once the task's work is done, while the run still waits for it. On a pool thread, the
  // run may be gone as soon as this returns.
  template <class BeforeEnding>
  void runTask(int index, BeforeEnding&& beforeEnding) {
    Task task{this};
    const MTTASKFNDATA data{taskCount_, index, onTaskProgress, reinterpret_cast<uint64_t>(&task), taskData_};
    const int result = aborted_ ? MT_CANCELLED : guard<int>(MT_OUT_OF_MEMORY, [&] { return function_(&data); });
    beforeEnding();

    const std::lock_guard lock(mutex_);
    noteResult(result);
    if (result == MT_DONE) steps_ += kStepsPerTask - task.steps;
    ++ended_;
    changed_.notify_one();
  }

  // Waits for the tasks that other threads run, and keeps the host informed meanwhile.
  int finish() {
    std::unique_lock lock(mutex_);
    while (ended_ < taskCount_ || hasNews()) {
      hasNews() ? tellHost(lock) : changed_.wait(lock);
    }
    return result_;
  }

  static void abort(const MTTASKFNDATA& data) { reinterpret_cast<Task*>(data.progressUserData)->run->aborted_ = true; }

 private:
  struct Task {
    Run* run;
    uint32_t steps = 0;
  };

  static int32_t onTaskProgress(uint32_t done, uint32_t total, uint64_t userData) {
    Task& task = *reinterpret_cast<Task*>(userData);
    const uint64_t steps = total == 0 ? 0 : uint64_t{std::min(done, total)} * kStepsPerTask / total;
    if (steps > task.steps) task.run->advance(task, static_cast<uint32_t>(steps));
    return !task.run->aborted_;
  }

  void advance(Task& task, uint32_t steps) {
    std::unique_lock lock(mutex_);
    steps_ += steps - task.steps;
    task.steps = steps;
    tasksReport_ = true;
    if (!hasNews()) return;
    std::this_thread::get_id() == caller_ ? tellHost(lock) : changed_.notify_one();
  }

  // Work that makes no reports cannot be cancelled, however many tasks share it.
  bool hasNews() const { return callback_ && tasksReport_ && !aborted_ && steps_ != reportedSteps_; }

  void tellHost(std::unique_lock<std::mutex>& lock) {
    const uint32_t steps = reportedSteps_ = steps_;
    lock.unlock();
    const int result = guard<int>(MT_OUT_OF_MEMORY, [&] {
      return callback_(steps, kStepsPerTask * taskCount_, userData_) ? MT_DONE : MT_CANCELLED;
    });
    if (result != MT_DONE) aborted_ = true;
    lock.lock();
    noteResult(result);
  }

  void noteResult(int result) {
    if (result != MT_DONE && (result_ == MT_DONE || result_ == MT_CANCELLED)) result_ = result;
  }

  const int taskCount_;
  const int helperLimit_;
  const MTTASKFN function_;
  void* const taskData_;
  const MTPROGRESSPROC callback_;
  const uint64_t userData_;
  const std::thread::id caller_ = std::this_thread::get_id();

  // Guarded by the pool's lock.
  int taken_ = 0;
  int helpers_ = 0;  // Pool threads that are running one of its tasks.

  std::atomic<bool> aborted_{false};

  std::mutex mutex_;  // Guards what follows.
  std::condition_variable changed_;
  int ended_ = 0;
  int result_ = MT_DONE;
  bool tasksReport_ = false;
  uint32_t steps_ = 0;
  uint32_t reportedSteps_ = 0;
};

// The process's own, through `processWide`: its threads sleep until the process ends, and a forked child, which has
// none of them and would wait for ever on those that were asleep, starts afresh.
class Pool {
 public:
  // Returns when every task of the run has been taken and the caller's share is done. The caller takes tasks as long
  // as any are left, and pool threads join in up to the run's limit, so that a run that has more tasks than it may use
  // processors takes no more than its share of the pool.
  void share(Run& run) {
    std::unique_lock lock(mutex_);
    growTo(run.helperLimit());
    open_.push_back(&run);
    wake_.notify_all();
    while (run.hasUntakenTask()) runNextTask(run, lock, false);
  }

 private:
  void growTo(int threadCount) {
    const auto startThread = [this] {
      std::thread(&Pool::serve, this).detach();
      return true;
    };
    while (threadCount_ < threadCount && guard(false, startThread)) ++threadCount_;
  }

  [[noreturn]] void serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
      Run* run = nullptr;
      wake_.wait(lock, [&] { return (run = runWantingHelp()) != nullptr; });
      runNextTask(*run, lock, true);
    }
  }

  Run* runWantingHelp() const {
    const auto found = std::ranges::find_if(open_, &Run::wantsHelper);
    return found == open_.end() ? nullptr : *found;
  }

  void runNextTask(Run& run, std::unique_lock<std::mutex>& lock, bool asHelper) {
    const int index = run.takeTask();
    if (asHelper) run.helperStarts();
    if (!run.hasUntakenTask()) std::erase(open_, &run);
    lock.unlock();
    // A helper that is done takes the next task that any run has for it, so it wakes no other.
    run.runTask(index, [&] {
      if (!asHelper) return;
      const std::lock_guard relock(mutex_);
      run.helperEnds();
    });
    lock.lock();
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Run*> open_;
  int threadCount_ = 0;
};

}  // namespace
}  // namespace zeb

using namespace zeb;

int MTRunTasks(int taskCount, MTTASKFN task, void* taskData, MTPROGRESSPROC callback, uint64_t userData, void*, int) {
  if (!task) return MT_FAILED;
  if (taskCount < 1) return MT_DONE;
  return guard<int>(MT_OUT_OF_MEMORY, [&] {
    Run run(taskCount, task, taskData, callback, userData);
    processWide<Pool>().share(run);
    return run.finish();
  });
}

void MTAbortTasks(const MTTASKFNDATA* task) { Run::abort(*task); }

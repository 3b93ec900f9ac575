/*
 * Runs small tasks through MTRunTasks and checks how many run at once, which result wins, how
 * progress travels and what a fork does to the threads. Latches make the tasks wait for one
 * another, so a run that lacks threads hangs instead of passing by luck. The last test follows the
 * random state of each thread.
 */
#include <zebplatform/random.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <thread>

#include "tests/support/picture.h"

namespace test {
namespace {

using Task = std::function<int(const MTTASKFNDATA&)>;

// MTRunTasks takes a plain function, so the callable travels by address in taskData. It is this
// function's own parameter and lives until the run returns.
int runTasks(int count, Task task, const IMGPROGRESS& progress = {}) {
  const auto call = [](const MTTASKFNDATA* data) { return (*static_cast<Task*>(data->taskData))(*data); };
  return MTRunTasks(count, call, &task, progress.callback, progress.userData, nullptr, 0);
}

TEST(Tasks, RunAtOnceAndMayStartTasksOfTheirOwn) {
  const CpuCount cpus(4);
  std::latch allStarted(4);
  std::atomic<int> sum = 0;
  const auto outer = [&](const MTTASKFNDATA& task) {
    allStarted.arrive_and_wait();
    return runTasks(3, [&](const MTTASKFNDATA& inner) { return sum += 10 * task.taskIndex + inner.taskIndex, 0; });
  };
  EXPECT_EQ(runTasks(4, outer), MT_DONE);
  // Each outer index is added three times, as 10 * (0 + 1 + 2 + 3) = 60, and each of the four
  // inner runs adds 0 + 1 + 2 = 3, which makes 192.
  EXPECT_EQ(sum, 3 * 60 + 4 * 3);
}

TEST(Tasks, MoreTasksThanProcessorsRunOnNoMoreThreadsThanTheCountAllows) {
  // Threads left over from a larger count must not join in.
  {
    const CpuCount cpus(6);
    std::latch allStarted(6);
    ASSERT_EQ(runTasks(6, [&](const MTTASKFNDATA&) { return allStarted.arrive_and_wait(), MT_DONE; }), MT_DONE);
  }
  const CpuCount cpus(2);
  std::atomic<int> running = 0, most = 0, done = 0;
  const auto task = [&](const MTTASKFNDATA&) {
    const int now = ++running;
    // Raises the maximum without losing a higher one from another thread: a failed exchange
    // reloads `seen`, and the loop ends once that is no longer below `now`.
    for (int seen = most; seen < now && !most.compare_exchange_weak(seen, now);) continue;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    --running;
    return ++done, MT_DONE;
  };
  EXPECT_EQ(runTasks(40, task), MT_DONE);
  EXPECT_EQ(done, 40);
  EXPECT_EQ(most, 2);
}

TEST(Tasks, AFailureStopsTheOthersAndOutranksTheirCancellation) {
  const CpuCount cpus(3);
  const auto task = [](const MTTASKFNDATA& data) -> int {
    // The other two tasks spin until their progress callback returns false, which this abort
    // brings about. Their MT_CANCELLED must not hide the error.
    if (data.taskIndex == 2) return MTAbortTasks(&data), MT_OUT_OF_MEMORY;
    while (data.progressCallback(0, 1, data.progressUserData)) std::this_thread::yield();
    return MT_CANCELLED;
  };
  EXPECT_EQ(runTasks(3, task), MT_OUT_OF_MEMORY);
  EXPECT_EQ(runTasks(3, [](const MTTASKFNDATA&) -> int { throw std::bad_alloc(); }), MT_OUT_OF_MEMORY);
}

TEST(Tasks, TheHostHearsOfOtherThreadsProgressAndCanStopThem) {
  const CpuCount cpus(2);
  const auto caller = std::this_thread::get_id();
  std::latch bothStarted(2);
  const Progress progress(0, [&](uint32_t done, uint32_t total) {
    EXPECT_EQ(std::this_thread::get_id(), caller);
    // With the caller's task finished and the other halfway, 1.5 of 2 tasks are done. That is
    // three quarters, the point where this turns false.
    return 4 * done < 3 * total;
  });
  // The caller's own task ends at once, so the last quarter can only reach the host while the caller waits.
  const auto task = [&](const MTTASKFNDATA& data) -> int {
    bothStarted.arrive_and_wait();
    if (std::this_thread::get_id() == caller) return MT_DONE;
    while (data.progressCallback(1, 2, data.progressUserData)) std::this_thread::yield();
    return MT_CANCELLED;
  };
  EXPECT_EQ(runTasks(2, task, progress), MT_CANCELLED);
}

#ifndef __SANITIZE_THREAD__  // Which allows no threads after a fork.
TEST(Tasks, StillRunAtOnceInAForkedChild) {
  const CpuCount cpus(3);
  const auto meet = [] {
    std::latch allStarted(3);
    return runTasks(3, [&](const MTTASKFNDATA&) { return allStarted.arrive_and_wait(), MT_DONE; });
  };
  // Starts the threads in the parent first, because a fork copies only the thread that calls it.
  ASSERT_EQ(meet(), MT_DONE);
  EXPECT_EXIT(std::_Exit(meet() + meet()), testing::ExitedWithCode(0), "");
}
#endif

TEST(Tasks, TheProcessorCountIsCappedAndZeroRestoresIt) {
  const int all = MTGetCPUCount();
  for (const auto& [asked, expected] : {std::pair{3, 3}, {100000, 256}, {0, all}}) {
    // Zero comes last, so the test ends with the original count in force.
    MTSetCPUCount(asked);
    EXPECT_EQ(MTGetCPUCount(), expected);
  }
}

TEST(Random, EachThreadGoesOnWithItsOwnSequence) {
  MTRandomState() = 1;
  EXPECT_EQ(MTRandom().next(), (214013 + 2531011) >> 16);
  std::jthread([] { MTRandomState() = 99; }).join();
  // The state goes on from 1 * 214013 + 2531011 = 2745024, whatever the other thread stored. The
  // product wraps in unsigned arithmetic, and 15 bits are kept: 41 comes first, then 18467.
  EXPECT_EQ(MTRandom().next(), int((2745024u * 214013u + 2531011u) >> 16 & 32767));
}

}  // namespace
}  // namespace test

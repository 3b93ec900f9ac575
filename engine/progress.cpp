/*
 * Nested progress works by swapping the callback and user data of one progress record. A scope
 * installs the adapter with its own range, and each report made meanwhile is scaled and passed to
 * the callback it saved. Scopes on the same record must end in reverse order, since each puts back
 * what it found.
 */
#include "engine/progress.h"

#include <algorithm>

namespace zeb {
namespace {

constexpr uint32_t kStepsPerJob = 128;

// How many reports the job that is running now may make.
uint32_t ticksOf(const IMGPROGRESS& progress) {
  uint64_t ticks = progress.ticks;
  if (progress.callback == IMGProgressAdapter) {
    const auto& outer = *reinterpret_cast<const IMGSUBPROGRESS*>(progress.userData);
    // With 100 outer ticks and 4 jobs, a step of 128 in a range of 512 leaves 25 reports.
    ticks = uint64_t{outer.ticks} * outer.step / outer.range;
  }
  // At least 1, because the stepper divides by it.
  return static_cast<uint32_t>(std::clamp<uint64_t>(ticks, 1, UINT32_MAX));
}

}  // namespace

int32_t IMGProgressAdapter(uint32_t done, uint32_t total, uint64_t userData) {
  const auto& range = *reinterpret_cast<const IMGSUBPROGRESS*>(userData);
  const uint64_t share = total == 0 ? 0 : uint64_t{std::min(done, total)} * range.step / total;
  return range.savedCallback(range.base + static_cast<uint32_t>(share), range.range, range.savedUserData);
}

ProgressScope::ProgressScope(IMGPROGRESS* progress, int jobs)
    : progress_(progress && progress->callback ? progress : nullptr) {
  if (!progress_) return;
  const uint32_t range = kStepsPerJob * std::clamp<uint32_t>(jobs, 1, UINT32_MAX / kStepsPerJob);
  // The ticks are read before the swap below, while the record still describes the outer level.
  range_ = {0, kStepsPerJob, range, ticksOf(*progress_), progress_->userData, progress_->callback};
  progress_->callback = IMGProgressAdapter;
  progress_->userData = reinterpret_cast<uint64_t>(&range_);
}

ProgressScope::~ProgressScope() {
  if (!progress_) return;
  progress_->callback = range_.savedCallback;
  progress_->userData = range_.savedUserData;
}

void ProgressScope::widen(int jobs) { range_.step = kStepsPerJob * jobs; }

void ProgressScope::advance() {
  // Moves by the current width, so a widened sub-job is passed over whole.
  range_.base += range_.step;
  range_.step = kStepsPerJob;
}

IMGPROGRESSSTEP IMGProgressStepInit(const IMGPROGRESS* progress, int rows) {
  if (!progress || !progress->callback) return {};
  const auto total = static_cast<uint32_t>(rows);
  const uint32_t ticks = ticksOf(*progress);
  // Ten rows with 3 ticks give an interval of 3 and reports after rows 1, 4, 7 and 10.
  const uint32_t interval = std::max(total / ticks, 1u);
  // The odd rows come first, so that the last report falls on the last row.
  const uint32_t first = total > ticks * interval ? total - ticks * interval : interval;
  progress->callback(0, total, progress->userData);
  return {first, first, 0, interval, total, 1, progress->callback, progress->userData};
}

}  // namespace zeb

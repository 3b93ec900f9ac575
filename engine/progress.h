// Progress through nested jobs. Each level divides its share of the scale among its sub-jobs, and only the innermost
// one reports, so that the host sees one rising count however deep the work goes.
#pragma once

#include <zebimg/effects/engine.h>

#include <cstdint>

namespace zeb {

/// A level's share of the scale.
struct IMGSUBPROGRESS {
  uint32_t base;   ///< Where the current sub-job starts.
  uint32_t step;   ///< The current sub-job's width.
  uint32_t range;  ///< The width of all of them.
  uint32_t ticks;  ///< How many reports this level may make.
  uint64_t savedUserData;
  MTPROGRESSPROC savedCallback;
};

/// Translates a sub-job's report into the scale of the `IMGSUBPROGRESS` that `userData` points at.
int32_t IMGProgressAdapter(uint32_t done, uint32_t total, uint64_t userData);

/// While it lives, reports to `progress` (may be null) count as those of one sub-job among `jobs`.
class ProgressScope {
 public:
  ProgressScope(IMGPROGRESS* progress, int jobs);
  ~ProgressScope();
  ProgressScope(const ProgressScope&) = delete;
  ProgressScope& operator=(const ProgressScope&) = delete;

  /// Lets the current sub-job stand for `jobs` of them.
  void widen(int jobs);
  /// Goes on to the next sub-job.
  void advance();

 private:
  IMGPROGRESS* progress_;
  IMGSUBPROGRESS range_{};
};

/// Paces the reports of a job that goes row by row.
struct IMGPROGRESSSTEP {
  uint32_t countdown;  ///< Rows left before the next report.
  uint32_t step;       ///< Rows that the next report adds.
  uint32_t done;
  uint32_t interval;
  uint32_t total;
  uint32_t active;
  MTPROGRESSPROC callback;
  uint64_t userData;
};

/// A stepper for `rows` rows. It makes the opening report, whose answer does not count. `progress` may be null.
IMGPROGRESSSTEP IMGProgressStepInit(const IMGPROGRESS* progress, int rows);

/// To be called after each row. False means that the host wants to stop.
[[nodiscard]] inline bool IMGProgressStep(IMGPROGRESSSTEP& stepper) {
  if (!stepper.active || --stepper.countdown > 0) return true;
  stepper.done += stepper.step;
  stepper.countdown = stepper.step = stepper.interval;
  return stepper.callback(stepper.done, stepper.total, stepper.userData) != 0;
}

/// Reports the rows that are left as done, for a job that finds itself finished early. False means that the host wants
/// to stop.
[[nodiscard]] inline bool IMGProgressStepFinish(IMGPROGRESSSTEP& stepper) {
  if (!stepper.active || stepper.done >= stepper.total) return true;
  stepper.done = stepper.total;
  return stepper.callback(stepper.done, stepper.total, stepper.userData) != 0;
}

/// Calls `work(i)` for i from `first` to `last`, reporting as it goes. Answers `IMG_OK` or `IMG_CANCELLED`.
template <class Work>
[[nodiscard]] int forEachStep(int first, int last, const IMGPROGRESS* progress, Work&& work) {
  IMGPROGRESSSTEP stepper = IMGProgressStepInit(progress, last - first + 1);
  for (int i = first; i <= last; ++i) {
    work(i);
    if (!IMGProgressStep(stepper)) return IMG_CANCELLED;
  }
  return IMG_OK;
}

}  // namespace zeb

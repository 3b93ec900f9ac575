// Work that a whole-image function shares out among the processors itself, for stages whose steps do not depend on
// one another, such as the lines of a transform.
#pragma once

#include <zebimg/effects/engine.h>

#include <type_traits>

namespace zeb {

/// Does the steps `first` to `last` of `work(first, last, progress)`.
using StepRunner = int (*)(int first, int last, IMGPROGRESS* progress, void* work);

int IMGRunStepsAtOnce(int first, int last, IMGPROGRESS* progress, StepRunner runner, void* work);

/// Cuts the steps `first` to `last` into a few runs for each processor and calls `work(from, to, progress)` for each,
/// at once on the task runner; each call reports through the progress record it is given, and the host hears of them
/// together on the calling thread. `work` answers `IMG_OK` or `IMG_CANCELLED`, and may throw; whatever state it keeps
/// is its own. Answers `IMG_OK`, `IMG_CANCELLED` or `IMG_ERR_MEMORY`, and on one processor whatever `work` answers.
template <class Work>
[[nodiscard]] int forEachStepAtOnce(int first, int last, IMGPROGRESS* progress, Work&& work) {
  using Own = std::remove_reference_t<Work>;
  const StepRunner runner = [](int from, int to, IMGPROGRESS* own, void* context) -> int {
    return (*static_cast<Own*>(context))(from, to, own);
  };
  return IMGRunStepsAtOnce(first, last, progress, runner, const_cast<void*>(static_cast<const void*>(&work)));
}

}  // namespace zeb

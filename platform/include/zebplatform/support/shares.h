// How work on a range of numbers is cut for the task runner's threads.
#pragma once

#include <zebplatform/support/internal.h>
#include <zebplatform/tasks.h>

#include <algorithm>
#include <cstdint>

namespace zeb {

/// The numbers `first` to `last`, both included.
struct Share {
  int first;
  int last;
};

/// How many pieces work that is shared out is cut into for each processor: a share of work ends when its last piece
/// does, and a thread that the system holds up for a while, or a piece that costs more than the others, keeps the rest
/// waiting less the finer the cut.
inline constexpr int kPiecesPerProcessor = 8;

/// A range of numbers cut into a few shares for each processor of the run, so that the threads each take the next as
/// soon as they are done and one that is slowed down holds up none of the others. On one processor it is one share.
class Shares {
 public:
  /// No share has fewer than `grain` numbers, unless the range has fewer, and there are at most `perProcessor` for each
  /// processor.
  Shares(int first, int last, int grain = 1, int perProcessor = kPiecesPerProcessor)
      : first_(first), numbers_(std::max<int64_t>(0, int64_t{last} - first + 1)) {
    const int cpuCount = MTGetCPUCount();
    const int most = cpuCount == 1 ? 1 : perProcessor * cpuCount;
    count_ = static_cast<int>(std::clamp<int64_t>(numbers_ / std::max(grain, 1), 1, most));
  }

  int count() const { return count_; }

  Share operator[](int index) const {
    return {static_cast<int>(first_ + numbers_ * index / count_),
            static_cast<int>(first_ + numbers_ * (index + 1) / count_ - 1)};
  }

 private:
  int first_;
  int64_t numbers_;
  int count_;
};

}  // namespace zeb

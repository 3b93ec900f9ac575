#pragma once

namespace zeb {

/// Changes of a level in 0..`FullScale`, as a share of the way to full scale or, if negative, to 0. `Whole` is all of
/// it.
template <int FullScale, int Whole>
struct LevelSteps {
  static constexpr int between(int from, int to) {
    return to == from ? 0 : (to - from) * Whole / (to < from ? from : FullScale - from);
  }

  /// Rounds to the nearest level.
  static constexpr int apply(int level, int step) {
    const int room = step >= 0 ? FullScale - level : level;
    return static_cast<int>(static_cast<unsigned>(level * Whole + room * step + Whole / 2) / Whole);
  }
};

}  // namespace zeb

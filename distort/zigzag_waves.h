// The zigzag's waves, tabulated by distance from the centre. Distances are measured in a plane whose longer axis is
// shrunk so that the bounds become a square.
#pragma once

#include <zebimg/effects/engine.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <span>
#include <vector>

#include "distort/geometry.h"

namespace zeb {

inline constexpr int kEntriesPerPixel = 4;

struct WaveSettings {
  int waves;
  int amplitude;
  int damping;
  int style;
};

struct WavePlane {
  explicit WavePlane(const tagRECT& bounds) {
    const Point size = sizeOf(bounds);
    const double shorterSide = std::min(size.x, size.y);
    scale = {shorterSide / size.x, shorterSide / size.y};
    radius = std::trunc(shorterSide / 2);
  }

  Point scale;
  double radius;
};

/// How many entries serve every pixel of `area` with its corners; none if that would be too many to hold.
std::optional<size_t> waveTableLength(const tagRECT& area, Point centre);

/// Fills a table of zeros with shifts in pixels for the rings, or with angles for the turn.
void IMGZigzagBuildWaveTable(const WaveSettings& settings, double radius, std::span<double> table);

/// What a prepared record remembers of its waves: the radius and length of its first run's table, until a run needs a
/// longer one. The Prep makes it, and each call builds the table that it names for itself, so that the bands of a run
/// share no table; they all remember the same, and only ever a longer table than before.
class WaveMemory : public EFFECTPARAMS {
 public:
  /// The table for a run of the given radius that needs `length` entries; the memory, if there is one, may know better.
  static std::vector<double> tableFor(EFFECTPARAMS* memory, const WaveSettings& settings, double radius, size_t length);

 private:
  std::atomic<uint64_t> kept_{0};  // The length above the radius.
};

}  // namespace zeb

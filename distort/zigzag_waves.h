// The zigzag's waves, tabulated by distance from the centre. Distances are measured in a plane whose longer axis is
// shrunk so that the bounds become a square.
#pragma once

#include <algorithm>
#include <optional>
#include <span>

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

}  // namespace zeb

/*
 * Tabulates the zigzag's waves at each quarter pixel of distance from the centre.
 * `waveTableLength` says how many entries a run needs, `WaveMemory::tableFor` sets that against
 * the length and radius remembered in one atomic word, and `IMGZigzagBuildWaveTable` fills the
 * table by style. The table must come in as zeros, since the rings stop at the radius.
 */
#include "distort/zigzag_waves.h"

#include <zebimg/effects/distort.h>

namespace zeb {
namespace {

constexpr double kFullTurn = 4 * kQuarterTurn;

double distanceOf(size_t entry) { return static_cast<double>(entry) / kEntriesPerPixel; }

// Humps side by side as far as the radius, each lower than the one before.
void buildRings(const WaveSettings& settings, double radius, std::span<double> table) {
  const double rings = settings.waves, ringWidth = radius / rings;
  const double height = settings.amplitude * 0.01 * (radius * -0.25);
  double ring = 0, weight = 1;
  for (size_t i = 0; i < table.size() && distanceOf(i) <= radius; ++i) {
    // The weight drops where the wave touches zero, so the rings join without a jump: with 4 of
    // them it goes 1, 0.75, 0.5, 0.25.
    if (distanceOf(i) >= (ring + 1) * ringWidth) weight = (rings - ++ring) / rings;
    table[i] = (1 - std::cos(distanceOf(i) * (kFullTurn / ringWidth))) * height * weight;
  }
}

void buildTurns(const WaveSettings& settings, double radius, std::span<double> table) {
  const double waveNumber = kFullTurn / (radius / settings.waves);
  const double height = settings.amplitude * 0.01 * kQuarterTurn, decay = settings.damping * 0.1;
  for (size_t i = 0; i < table.size(); ++i) {
    // Damping 10 makes `decay` 1, so the swing at the radius is about 0.37 of that at the centre.
    table[i] = -std::cos(distanceOf(i) * waveNumber) * height * std::exp(-distanceOf(i) * decay / radius);
  }
}

}  // namespace

std::optional<size_t> waveTableLength(const tagRECT& area, Point centre) {
  constexpr double kMaxReach = 1 << 18;
  constexpr size_t kSparePixels = 4;
  const Point farthest{std::max(centre.x - area.left, area.right - centre.x),
                       std::max(centre.y - area.bottom, area.top - centre.y)};
  const double reach = std::sqrt(farthest.squaredLength());
  if (reach > kMaxReach) return std::nullopt;
  // The spare pixels leave room for the next entry that interpolation reads. A reach of 100.7
  // gives (100 + 4) * 4 = 416 entries.
  return (static_cast<size_t>(reach) + kSparePixels) * kEntriesPerPixel;
}

std::vector<double> WaveMemory::tableFor(EFFECTPARAMS* memory, const WaveSettings& settings, double radius,
                                         size_t length) {
  constexpr int kLengthShift = 32;
  uint64_t kept = uint64_t{length} << kLengthShift | static_cast<uint32_t>(radius);
  if (auto* waves = dynamic_cast<WaveMemory*>(memory)) {
    uint64_t known = waves->kept_.load(std::memory_order_relaxed);
    // A failed exchange reloads `known`, so the loop also ends once another thread has stored a
    // long enough table, whose radius is then taken along with its length.
    while (known >> kLengthShift < length && !waves->kept_.compare_exchange_weak(known, kept)) {
    }
    if (known >> kLengthShift >= length) kept = known;
  }
  std::vector<double> table(kept >> kLengthShift);
  IMGZigzagBuildWaveTable(settings, static_cast<uint32_t>(kept), table);
  return table;
}

void IMGZigzagBuildWaveTable(const WaveSettings& settings, double radius, std::span<double> table) {
  if (settings.style == IMG_ZIGZAG_DIAGONAL || settings.style == IMG_ZIGZAG_RADIAL) buildRings(settings, radius, table);
  if (settings.style == IMG_ZIGZAG_TURN) buildTurns(settings, radius, table);
}

}  // namespace zeb

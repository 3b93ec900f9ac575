// Times the catalog's effects in units: one unit is one core's time for a plain table look-up over the same picture.
// Each time is the best of several runs from a tiled source into a separate tiled destination.

#include <zebplatform/support/block.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <stdexcept>
#include <string>

#include "bench/unit.h"
#include "examples/catalog/catalog.h"
#include "examples/catalog/scene.h"

namespace {

constexpr int kWidth = 4096;
constexpr int kHeight = 3072;

template <class Job>
double secondsFor(Job&& job) {
  const auto start = std::chrono::steady_clock::now();
  job();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The least of the times that `attempt` answers. A quick job is repeated for a while, a slow one twice.
template <class Attempt>
double bestOf(Attempt&& attempt, double patience = 0.4) {
  double best = 1e9, spent = 0;
  for (int runs = 0; runs < 2 || spent < patience; ++runs)
    spent += secondsFor([&] { best = std::min(best, attempt()); });
  return best;
}

double measureUnit(const _RIMAGE* scene) {
  const zeb::OwnedBlock in = zeb::copyOf(scene, RIPGetImageRect(scene)), out(in.rect, in.pixelBytes);
  uint8_t table[256];
  std::iota(std::rbegin(table), std::rend(table), 0);
  const auto lookUp = [&] { lookUpBytes(out.data, in.data, size_t{kHeight} * in.stride, table); };
  // A yardstick that is caught in a busy moment would flatter every figure.
  return bestOf([&] { return secondsFor(lookUp); }, 2.0);
}

double timeEffect(const catalog::Entry& entry, _RIMAGE* source, int cpuCount) {
  MTSetCPUCount(cpuCount);
  const catalog::Image destination = catalog::destinationFor(entry, source);
  return bestOf([&] {
    // Prepared anew each time, so that nothing cached by one run speeds up the next.
    catalog::Call call(source);
    const catalog::Effect effect(entry.prepare(call));
    EFFECT_DATA run = catalog::wholeRun(source, destination.get());
    int result = IMG_OK;
    const double time = secondsFor([&] { result = IMGDoImageEx(&run, effect.get(), nullptr); });
    if (!catalog::succeeded(entry, result)) throw std::runtime_error(entry.name + " gave " + std::to_string(result));
    return time;
  });
}

void report(const catalog::Entry& entry, _RIMAGE* scene, double unit) {
  const int shrink = entry.benchShrink;
  const auto paint = entry.picture ? entry.picture : catalog::paintScene;
  const catalog::Image own = entry.picture || shrink > 1 ? paint(kWidth / shrink, kHeight / shrink) : nullptr;
  _RIMAGE* source = own ? own.get() : scene;

  const double one = timeEffect(entry, source, 1), all = timeEffect(entry, source, 0);
  const double units = one * shrink * shrink / unit;
  std::printf("%-32s %9.1f %8.2f ", entry.name.c_str(), one * 1e3, units);
  entry.budget > 0 ? std::printf("%7.1f", entry.budget) : std::printf("%7s", "-");
  std::printf(" %8.1fx", one / all);
  if (entry.budget > 0 && units > entry.budget) std::printf("  over budget");
  if (shrink > 1) std::printf("  (ms at %d x %d)", kWidth / shrink, kHeight / shrink);
  std::printf("\n");
  std::fflush(stdout);
}

// What the engine itself costs for a preview-sized run, seen with a worker that does nothing.
double measureOverhead() {
  const catalog::Image source = catalog::paintScene(64, 64), destination = catalog::paintScene(64, 64);
  const catalog::Effect effect(zeb::require(IMGCreateMapParams(IMG_EFFECT_NONE, R_IMG_RGB)));
  effect->rowProc = [](uint8_t*, int, const uint8_t*, int, EFFECT_DATA*, IMGPROGRESS*, IMGMAPPARAMS*) { return 0; };
  effect->srcRectProc = IMGSourceRectIdentity;
  EFFECT_DATA run = catalog::wholeRun(source.get(), destination.get());
  return bestOf([&] { return secondsFor([&] { IMGDoImageEx(&run, effect.get(), nullptr); }); });
}

}  // namespace

int main(int argc, char** argv) try {
  const std::string filter = argc > 1 ? argv[1] : "";
  const catalog::Image scene = catalog::paintScene(kWidth, kHeight);
  const double unit = measureUnit(scene.get());
  std::printf("%d x %d RGB, 1 unit = %.2f ms, %d processors\n", kWidth, kHeight, unit * 1e3, MTGetCPUCount());
  std::printf("The engine's own cost for a 64 x 64 run: %.2f microseconds\n\n", measureOverhead() * 1e6);
  std::printf("%-32s %9s %8s %7s %9s\n", "effect", "ms", "units", "budget", "speed-up");
  for (const catalog::Entry* entry : catalog::entries()) {
    if (entry->name.find(filter) != std::string::npos) report(*entry, scene.get(), unit);
  }
  return 0;
} catch (const std::exception& error) {
  std::fprintf(stderr, "bench: %s\n", error.what());
  return 1;
}

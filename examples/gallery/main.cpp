// A small host: runs every effect of the catalog on one picture, and writes the results with an index page.
//
// Separate runs may go at once on several threads and share their source, so the effects run side by side, as many
// as there are processors, and each writes its own pictures. The slowest start first, so that none is left to run
// alone at the end. The index keeps the catalog's order.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "examples/catalog/catalog.h"
#include "examples/catalog/scene.h"
#include "examples/gallery/album.h"
#include "examples/gallery/columns.h"
#include "examples/gallery/duotones.h"
#include "examples/gallery/faults.h"
#include "examples/gallery/findings.h"
#include "examples/gallery/png_file.h"
#include "examples/gallery/wireframe.h"

namespace gallery {
namespace {

constexpr int kSceneWidth = 640;
constexpr int kSceneHeight = 480;

// What makes one part of the album, on whichever thread is free.
struct Job {
  std::string section;
  std::string name;
  double cost;      ///< Only to choose the order: about the budget times the pixels.
  bool ownPicture;  ///< Shown on a picture of its own, whatever the host's.
  std::function<std::vector<Figure>()> run;
  std::vector<Figure> figures;
  std::string failure;
};

// An effect with a picture of its own, or one that removes a fault, is shown beside what it started from.
std::vector<Figure> showEffect(const Album& album, const catalog::Entry& entry, _RIMAGE* picture) {
  Image source(entry.picture ? entry.picture(kSceneWidth, kSceneHeight).release() : nullptr);
  if (!source) source = withFault(entry.name, picture);
  const std::string words = spaced(entry.name);
  std::vector<Figure> figures;
  if (source) {
    figures.push_back(
        album.write(entry.name + "_before", source.get(), words + ": before", "The picture before " + words));
  }

  catalog::Call call(source ? source.get() : picture);
  const Image destination(catalog::destinationFor(entry, call.source).release());
  const catalog::Effect effect(check(entry.prepare(call), "preparing " + entry.name));
  if (entry.has(catalog::kOnlyMeasures)) {
    figures.push_back(showFinding(album, entry.name, effect->kind, destination.get()));
    return figures;
  }

  EFFECT_DATA run = catalog::wholeRun(call.source, destination.get());
  const int result = IMGDoImageEx(&run, effect.get(), nullptr);
  if (!catalog::succeeded(entry, result)) throw std::runtime_error(entry.name + " gave " + std::to_string(result));
  figures.push_back(album.write(entry.name, destination.get(), words, "The picture after " + words));
  if (const std::optional<Figure> wireframe = showWireframe(album, entry, call)) figures.push_back(*wireframe);
  return figures;
}

std::vector<Job> jobsFor(const Album& album, _RIMAGE* picture) {
  const double pixels = static_cast<double>(RIPGetWidth(picture)) * RIPGetHeight(picture);
  std::vector<Job> jobs;
  jobs.push_back({"", "original", pixels, false, [&album, picture] {
                    return std::vector{album.write("original", picture, "original", "The picture before any effect")};
                  }});
  for (const catalog::Family& family : catalog::families()) {
    for (const catalog::Entry& entry : family.entries) {
      const double cost = std::max(entry.budget, 1.0) * (entry.picture ? double{kSceneWidth} * kSceneHeight : pixels);
      jobs.push_back({family.title, entry.name, cost, entry.picture != nullptr,
                      [&album, &entry, picture] { return showEffect(album, entry, picture); }});
    }
  }
  jobs.push_back(
      {"Duotones", "duotones", 2 * pixels, false, [&album, picture] { return showDuotones(album, picture); }});
  return jobs;
}

// Runs the jobs on as many threads as a run may use, and says how far it has got as each one ends.
void runAll(std::vector<Job>& jobs) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  std::vector<size_t> order(jobs.size());
  std::iota(order.begin(), order.end(), 0);
  std::ranges::stable_sort(order, std::greater{}, [&](size_t i) { return jobs[i].cost; });

  std::atomic<size_t> next = 0;
  std::mutex printing;
  size_t done = 0;
  const auto work = [&] {
    for (size_t i; (i = next++) < order.size();) {
      Job& job = jobs[order[i]];
      try {
        job.figures = job.run();
      } catch (const std::exception& error) {
        job.failure = error.what();
      }
      const std::chrono::duration<double> elapsed = Clock::now() - start;
      const std::scoped_lock lock(printing);
      std::printf("[%3zu/%zu] %6.1f s  %s%s\n", ++done, jobs.size(), elapsed.count(), job.name.c_str(),
                  job.failure.empty() ? "" : " failed");
      std::fflush(stdout);
    }
  };
  const int threads = std::max(MTGetCPUCount(), 1);
  std::printf("Running %zu parts of the gallery on %d threads\n", jobs.size(), threads);
  std::vector<std::jthread> workers;
  for (int i = 1; i < threads; ++i) workers.emplace_back(work);
  work();
}

}  // namespace
}  // namespace gallery

int main(int argc, char** argv) try {
  using namespace gallery;
  if (argc == 2 && std::string_view(argv[1]) == "--columns") {
    printColumns();
    return 0;
  }
  if (argc < 2 || argc > 3) throw std::runtime_error("usage: gallery folder [picture.png] | gallery --columns");
  const auto start = std::chrono::steady_clock::now();
  const bool painted = argc == 2;
  const Image picture(painted ? catalog::paintScene(kSceneWidth, kSceneHeight).release() : readPng(argv[2]).release());
  Album album(argv[1]);
  std::vector<Job> jobs = jobsFor(album, picture.get());
  runAll(jobs);

  int failures = 0;
  std::string section;
  for (auto job = jobs.begin(); job != jobs.end(); ++job) {
    if (!job->failure.empty()) {
      std::fprintf(stderr, "gallery: %s\n", job->failure.c_str());
      ++failures;
    }
    if (job->section != section) {
      album.beginSection(section = job->section);
      const auto inSection = [&](const Job& other) { return other.section == section; };
      const auto ownPicture = [](const Job& other) { return other.ownPicture; };
      if (!painted && std::ranges::any_of(job, std::find_if_not(job, jobs.end(), inSection), ownPicture)) {
        album.note("Some of these are shown on a painted page or print of their own, not on your picture.");
      }
    }
    for (const Figure& figure : job->figures) album.add(figure);
  }
  const std::filesystem::path index = album.finish();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("The gallery is at %s; it took %.1f s\n", index.c_str(), took.count());
  return failures ? 1 : 0;
} catch (const std::exception& error) {
  std::fprintf(stderr, "gallery: %s\n", error.what());
  return 1;
}

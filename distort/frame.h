// What the distortions share: the walk over the destination, and the sampling of a block by point or by area.
// A distortion supplies a mapping, a class derived from `Mapping` with
//
//     Point sourceOf(Point pixel) const;             // where a pixel comes from, or, if that takes sines,
//     Point sourceOf(Point pixel, auto trig) const;  // the same over `ExactTrig` or `QuickTrig`
//
// and, to be sampled by area,
//
//     Corner cornerOf(Point pixel) const;  // whatever it knows of a pixel's lower left corner
//     Footprint footprintOf(Point pixel, const Corners<Corner>& corners) const;
//
// A row of positions is mapped first and sampled second, so that the mapping runs as a vector loop. That loop takes the
// quick sines. Their error can only show where a position lies at the very border between two 64ths of a pixel, and
// those few are mapped again with the exact ones. A mapping whose sines make one long chain per pixel may map a whole
// row in short steps instead, with
//
//     // As `sourceOf` over sines whose error `safeClearance` allows for; answers the run of pixels whose sources took
//     // them, as indices from first to end.
//     std::pair<size_t, size_t> quickSourcesOf(std::span<const Point> pixels, RowOfPoints& sources) const;
#pragma once

#include <zebimg/effects/distort.h>
#include <zebplatform/support/vector_paths.h>

#include <cstring>
#include <variant>

#include "distort/area_sampler.h"
#include "distort/geometry.h"
#include "distort/point_sampler.h"
#include "distort/trig.h"
#include "engine/destination_walk.h"
#include "engine/named_words.h"
#include "engine/prepared.h"
#include "engine/tile_group.h"

namespace zeb {

/// A block's pixels in the coordinates in which a mapping wants them: the bottom-left one, and the steps from there.
struct Lattice {
  // Whole numbers that no image's side exceeds, whose sums along a row are exact.
  static bool isWhole(double coordinate) {
    return std::abs(coordinate) <= double{RIP_MAX_SIDE} && std::trunc(coordinate) == coordinate;
  }

  /// Fills a row of pixels and goes on to the one above.
  void takeRow(std::span<Point> row) {
    Point pixel = std::exchange(start, start + up);
    // Whole numbers add up exactly, so that each pixel may be found from the first without waiting for the one before.
    if (isWhole(pixel.x) && isWhole(pixel.y) && isWhole(across.x) && isWhole(across.y)) {
      for (size_t i = 0; i < row.size(); ++i) row[i] = pixel + across * static_cast<double>(static_cast<int>(i));
      return;
    }
    for (Point& out : row) out = std::exchange(pixel, pixel + across);
  }

  Point start;
  Point across{1, 0};
  Point up{0, 1};
};

/// What a mapping need not say for itself.
struct Mapping {
  static constexpr int kMaxFraction = kFractionMask;
  static constexpr auto sampleRow = samplePoints;
  static Lattice latticeFrom(Point pixel) { return {pixel}; }
  /// The last step from a source point to where it is sampled.
  static Point adjusted(Point source) { return source; }
  /// In 64ths: several times what the quick sines can put a source point off by on the largest image.
  static Point safeClearance() { return {0x1p-10, 0x1p-10}; }
};

template <class Corner>
struct Corners {
  const Corner &lowerLeft, &upperLeft, &upperRight, &lowerRight;
};

/// An area to be averaged, or after all a point to be sampled.
using Footprint = std::variant<Quad, Point>;

/// One block of the destination in source coordinates, with what it is computed from.
struct DistortedBlock {
  uint8_t* alphaAt(int x, int y) const { return alpha ? alpha.at(x, y) : nullptr; }

  const EFFECT_DATA& run;
  PointSource& source;
  Block color;
  Block alpha;  ///< Null unless both images have alpha.
  IMGPROGRESS* progress;
};

/// The body of a whole-image function: calls `transform(block, mapping)` for each block of the destination.
template <class Shape>
int distort(const EFFECT_DATA& run, IMGPROGRESS* progress, const Shape& mapping,
            int (*transform)(const DistortedBlock&, const Shape&)) {
  PointSource source(run);
  return walkDestination(run, bothHaveAlpha(run), progress, [&](const Block& color, const Block& alpha) {
    return transform({run, source, color, alpha, progress}, mapping);
  });
}

/// The body of a Prep. `fill(PreparedEffect&)` stores the parameters.
template <class Fill>
IMGMAPPARAMS* prepareDistortion(IMG_EFFECT kind, unsigned imageType, IMGIMAGEPROC imageProc, Fill&& fill) {
  return prepare(kind, imageType, [&](PreparedEffect& effect) {
    effect.refuseUnless(hasByteSamples(imageType));
    effect.imageProc = imageProc;
    // A pixel depends on the bounds, the region and the parameters alone, never on the band that holds it, and the
    // walk keeps all that it changes per call.
    effect.traits.split = Split::kBands;
    fill(effect);
  });
}

/// The centre of pinch and swirl.
inline Point centreIn(const tagRECT& bounds, int x, int y) {
  return x == IMG_CENTRE_OF_BOUNDS ? middleOf(bounds) : pointAt(x, y);
}

template <class Shape>
Position positionOf(const Shape& mapping, Point source) {
  const Point point = mapping.adjusted(source);
  return {inSixtyFourths(point.x, Shape::kMaxFraction), inSixtyFourths(point.y, Shape::kMaxFraction)};
}

/// How far a coordinate is from the nearest 64th, in 64ths.
inline double clearanceOf(double coordinate) {
  return std::abs(coordinate * kWholePixel - nearestWhole(coordinate * kWholePixel));
}

/// A row's source points, each coordinate apart, so that the loops over them fill whole vectors.
struct RowOfPoints {
  void set(size_t i, Point point) {
    x[i] = point.x;
    y[i] = point.y;
  }

  std::array<double, RIP_TILE_SIDE> x;
  std::array<double, RIP_TILE_SIDE> y;
};

/// Takes the lattice's next row of pixels and maps it.
template <class Shape>
ZEB_HOT_LOOP void mapRow(const Shape mapping, Lattice& lattice, std::span<Point> row, Position* __restrict positions) {
  lattice.takeRow(row);
  const std::span<const Point> pixels = row;
  constexpr bool kTakesSines = !requires { mapping.sourceOf(Point{}); };
  RowOfPoints sources;
  std::pair<size_t, size_t> withSines{0, pixels.size()};
  if constexpr (requires { mapping.quickSourcesOf(pixels, sources); }) {
    withSines = mapping.quickSourcesOf(pixels, sources);
  } else {
    for (size_t i = 0; i < pixels.size(); ++i) {
      if constexpr (kTakesSines) {
        sources.set(i, mapping.sourceOf(pixels[i], QuickTrig{}));
      } else {
        sources.set(i, mapping.sourceOf(pixels[i]));
      }
    }
  }
  for (size_t i = 0; i < pixels.size(); ++i) positions[i] = positionOf(mapping, {sources.x[i], sources.y[i]});

  if constexpr (kTakesSines) {
    const Point safe = mapping.safeClearance();
    const auto [first, end] = withSines;
    std::array<uint8_t, RIP_TILE_SIDE> isDoubtful{};
    for (size_t i = first; i < end; ++i) {
      isDoubtful[i] = std::min(clearanceOf(sources.x[i]) - safe.x, clearanceOf(sources.y[i]) - safe.y) < 0;
    }
    // They are few, so most runs of eight are passed over at one look.
    for (size_t run = first & ~(sizeof(uint64_t) - 1); run < end; run += sizeof(uint64_t)) {
      uint64_t anyOfRun;
      std::memcpy(&anyOfRun, &isDoubtful[run], sizeof anyOfRun);
      if (anyOfRun == 0) continue;
      for (size_t i = run; i < std::min(run + sizeof anyOfRun, end); ++i) {
        if (isDoubtful[i]) positions[i] = positionOf(mapping, mapping.sourceOf(pixels[i], ExactTrig{}));
      }
    }
  }
}

template <class Shape>
int sampleByPoint(const DistortedBlock& block, const Shape& mapping) {
  const tagRECT& rect = block.color.rect;
  const size_t width = rect.width();
  Lattice lattice = mapping.latticeFrom(pointAt(rect.left, rect.bottom));
  std::array<Point, RIP_TILE_SIDE> pixels;
  std::array<Position, RIP_TILE_SIDE> positions;

  return forEachRow(block.color, block.progress, [&](int y, std::span<uint8_t> out) {
    mapRow(mapping, lattice, {pixels.data(), width}, positions.data());
    Shape::sampleRow(block.source, {positions.data(), width}, out.data(), block.alphaAt(rect.left, y));
  });
}

/// Each corner is mapped once for the four pixels that meet there.
template <class Shape>
int sampleByArea(const DistortedBlock& block, const Shape& mapping) {
  struct Row {
    std::array<Point, RIP_TILE_SIDE + 1> pixels;
    std::array<decltype(mapping.cornerOf(Point{})), RIP_TILE_SIDE + 1> corners;
  };
  const tagRECT& rect = block.color.rect;
  const size_t width = rect.width();
  Lattice lattice = mapping.latticeFrom(pointAt(rect.left, rect.bottom));
  const auto mapCorners = [&](Row& row) {
    lattice.takeRow({row.pixels.data(), width + 1});
    for (size_t i = 0; i <= width; ++i) row.corners[i] = mapping.cornerOf(row.pixels[i]);
  };

  PIXELCURSOR cursor(block.run);
  Row rows[2];
  mapCorners(rows[rect.bottom & 1]);
  return forEachStep(rect.bottom, rect.top, block.progress, [&](int y) {
    Row &lower = rows[y & 1], &upper = rows[~y & 1];
    mapCorners(upper);
    for (int x = rect.left, i = 0; x <= rect.right; ++x, ++i) {
      const Footprint footprint = mapping.footprintOf(
          lower.pixels[i], {lower.corners[i], upper.corners[i], upper.corners[i + 1], lower.corners[i + 1]});
      if (const Quad* area = std::get_if<Quad>(&footprint)) {
        sampleArea(cursor, *area, block.color.at(x, y), block.alphaAt(x, y));
      } else {
        const Position position = positionOf(mapping, std::get<Point>(footprint));
        Shape::sampleRow(block.source, {&position, 1}, block.color.at(x, y), block.alphaAt(x, y));
      }
    }
  });
}

}  // namespace zeb

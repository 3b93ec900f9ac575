// The frame of the 3x3 filters. Each is one rule from a sample's window, the nine samples of its plane around it, to
// the new sample. The frame pads the edges away and runs the rule flat along a row, all planes at once, so a rule
// without branches becomes vector code. The rules cut their terms to 16 bits wherever those fit, which doubles their
// speed.
#pragma once

#include <zebplatform/support/vector_paths.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

#include "arithmetic/window.h"
#include "engine/padded_rows.h"
#include "engine/prepared.h"

namespace zeb {

/// The samples of a window, read out by name.
struct Nine {
  static Nine of(const Window<1>& w) {
    return {w.at(-1, 1), w.at(0, 1),   w.at(1, 1),  w.at(-1, 0), w.at(0, 0),
            w.at(1, 0),  w.at(-1, -1), w.at(0, -1), w.at(1, -1)};
  }

  uint8_t upperLeft, above, upperRight;
  uint8_t left, centre, right;
  uint8_t lowerLeft, below, lowerRight;

  int16_t sumOfSides() const { return above + left + right + below; }
  int16_t sumOfCorners() const { return upperLeft + upperRight + lowerLeft + lowerRight; }
  int16_t sum() const { return sumOfSides() + sumOfCorners() + centre; }

  /// The same window with each sample passed through `map`.
  template <class Map>
  Nine mapped(Map map) const {
    return {map(upperLeft), map(above),     map(upperRight), map(left),      map(centre),
            map(right),     map(lowerLeft), map(below),      map(lowerRight)};
  }
};

/// One row of work.
struct Line {
  std::span<uint8_t> out;
  Window<1> window;            ///< That of the first sample.
  const uint8_t* planeValues;  ///< `CNVPARAMS::planeValue`, repeated along the row.
  int planes;
};

struct CNVPARAMS;
using IMGCNVLINEPROC = void (*)(const Line& line, const CNVPARAMS& params);
/// A line function that takes its three rows, below, centre and above, with the pixels beside their ends apart, so that
/// they can be read where they lie in the source's tiles.
using IMGCNVROWSPROC = void (*)(std::span<uint8_t> out, const RowInPlace& below, const RowInPlace& centre,
                                const RowInPlace& above, int planes, const CNVPARAMS& params);

struct CNVPARAMS final : EFFECTPARAMS {
  IMGCNVLINEPROC lineProc = nullptr;
  IMGCNVROWSPROC rowsProc = nullptr;  ///< Set instead of `lineProc` by a rule that takes rows in place.
  uint32_t imageType = 0;
  uint32_t mode = 0;
  int32_t level = 0;                    ///< In the unit of the line function.
  std::array<uint8_t, 4> planeValue{};  ///< For the rules that tell the planes apart; mostly a background colour.
};

/// Gives the record its parameter object, the row worker and the source-rectangle callback.
CNVPARAMS& IMGCnvCreateParams(PreparedEffect& effect, IMGCNVLINEPROC lineProc, int level);
/// The same for a row function that reads a tiled source where it lies, which saves copying it together.
CNVPARAMS& IMGCnvCreateParams(PreparedEffect& effect, IMGCNVROWSPROC rowsProc, int level);

/// The body of a line function: each output sample becomes `rule(window)` or `rule(window, planeValue)`.
template <class Rule>
void mapWindows(const Line& line, Rule rule) {
  const auto loop = [rule](uint8_t* __restrict out, Line in) {
    for (std::ptrdiff_t i = 0; i < std::ssize(in.out); ++i) {
      in.window.moveTo(i);
      if constexpr (std::is_invocable_v<Rule, Nine>) {
        out[i] = rule(Nine::of(in.window));
      } else {
        out[i] = rule(Nine::of(in.window), in.planeValues[i]);
      }
    }
  };
  loop(line.out.data(), line);
}

}  // namespace zeb

// The frame of the 3x3 filters. Each is one rule from a sample's window, the nine samples of its plane around it, to
// the new sample. The frame pads the edges away and runs the rule flat along a row, all planes at once, so a rule
// without branches becomes vector code. The rules cut their terms to 16 bits wherever those fit, which doubles their
// speed.
#pragma once

#include <zebplatform/support/hot_loop.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

#include "engine/prepared.h"

namespace zeb {

struct Window {
  uint8_t upperLeft, above, upperRight;
  uint8_t left, centre, right;
  uint8_t lowerLeft, below, lowerRight;

  int16_t sumOfSides() const { return above + left + right + below; }
  int16_t sumOfCorners() const { return upperLeft + upperRight + lowerLeft + lowerRight; }
  int16_t sum() const { return sumOfSides() + sumOfCorners() + centre; }

  /// The same window with each sample passed through `map`.
  template <class Map>
  Window mapped(Map map) const {
    return {map(upperLeft), map(above),     map(upperRight), map(left),      map(centre),
            map(right),     map(lowerLeft), map(below),      map(lowerRight)};
  }
};

/// One row of work. The source rows start in the first output column, and one more pixel is readable at each end.
struct Line {
  Window windowAt(std::ptrdiff_t i) const {
    const std::ptrdiff_t left = i - planes, right = i + planes;
    return {above[left], above[i], above[right], own[left], own[i], own[right], below[left], below[i], below[right]};
  }

  std::span<uint8_t> out;
  const uint8_t *below, *own, *above;
  const uint8_t* planeValues;  ///< `CNVPARAMS::planeValue`, repeated along the row.
  int planes;
};

struct CNVPARAMS;
using IMGCNVLINEPROC = void (*)(const Line& line, const CNVPARAMS& params);

struct CNVPARAMS final : EFFECTPARAMS {
  IMGCNVLINEPROC lineProc = nullptr;
  uint32_t imageType = 0;
  uint32_t mode = 0;
  int32_t level = 0;                    ///< In the unit of the line function.
  std::array<uint8_t, 4> planeValue{};  ///< For the rules that tell the planes apart; mostly a background colour.
};

/// Gives the record its parameter object, the row worker and the source-rectangle callback.
CNVPARAMS& IMGCnvCreateParams(PreparedEffect& effect, IMGCNVLINEPROC lineProc, int level);

/// The body of a line function: each output sample becomes `rule(window)` or `rule(window, planeValue)`.
template <class Rule>
void mapWindows(const Line& line, Rule rule) {
  const auto loop = [rule](uint8_t* __restrict out, const Line in) {
    for (std::ptrdiff_t i = 0; i < std::ssize(in.out); ++i) {
      if constexpr (std::is_invocable_v<Rule, Window>) {
        out[i] = rule(in.windowAt(i));
      } else {
        out[i] = rule(in.windowAt(i), in.planeValues[i]);
      }
    }
  };
  loop(line.out.data(), line);
}

}  // namespace zeb

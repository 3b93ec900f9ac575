/*
 * Runs the per-sample blending rules over whole rows in place, so each row holds the filtered
 * samples on entry and the result on return.
 */
#include "filters/blend.h"

#include <zebplatform/support/vector_paths.h>

#include "arithmetic/median.h"

namespace zeb {
namespace {

ZEB_HOT_LOOP void blendSamples(std::span<uint8_t> row, const uint8_t* source, int weight) {
  for (size_t i = 0; i < row.size(); ++i) row[i] = blended(source[i], row[i], weight);
}

ZEB_HOT_LOOP void restoreSamples(std::span<uint8_t> row, const uint8_t* source, uint8_t tolerance) {
  for (size_t i = 0; i < row.size(); ++i) {
    const uint8_t filtered = row[i], own = source[i];
    // With a tolerance of 3, a change of 3 is undone and one of 4 stays whole.
    row[i] = distance(filtered, own) > tolerance ? filtered : own;
  }
}

}  // namespace

void blendRow(std::span<uint8_t> row, const uint8_t* source, int weight) { blendSamples(row, source, weight); }

void undoSmallChanges(std::span<uint8_t> row, const uint8_t* source, int tolerance) {
  if (tolerance > 0) restoreSamples(row, source, static_cast<uint8_t>(tolerance));
}

}  // namespace zeb

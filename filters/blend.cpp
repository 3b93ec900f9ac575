#include "filters/blend.h"

#include <zebplatform/support/hot_loop.h>

namespace zeb {
namespace {

ZEB_HOT_LOOP void blendSamples(std::span<uint8_t> row, const uint8_t* source, int weight) {
  for (size_t i = 0; i < row.size(); ++i) row[i] = blended(source[i], row[i], weight);
}

}  // namespace

void blendRow(std::span<uint8_t> row, const uint8_t* source, int weight) { blendSamples(row, source, weight); }

}  // namespace zeb

#pragma once

#include <zebplatform/color.h>

namespace zeb {

/// CMYK and Lab go by two numbers each, with the same components under both.
constexpr int canonicalModel(int model) {
  if (model == CLR_CMYK255) return CLR_CMYK;
  if (model == CLR_LAB255) return CLR_LAB;
  return model;
}

}  // namespace zeb

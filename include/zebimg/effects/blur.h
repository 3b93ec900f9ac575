// Blurs, and the filters that are made from them.
#pragma once

#include <zebimg/effects/engine.h>

struct GaussianBlurParams {
  int32_t radius = 500;
};

struct GaussianBlurLensParams {
  int32_t radius = 20;
};

struct UnsharpMaskParams {
  int32_t radius = 1;
  int32_t percent = 100;
  int32_t threshold = 0;
};

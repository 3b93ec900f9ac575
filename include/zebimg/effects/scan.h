// Repairs for scanned pages and video frames.
#pragma once

#include <zebimg/effects/engine.h>

struct ScanAutoCropParams {
  tagRECT rect = {-30000, -30000, -30000, -30000};
};

struct ScanBackgroundParams {
  int32_t mode = 0;
  int32_t level = 50;
};

struct ScanDeskewParams {
  int32_t angle = 0;
};

struct ScanNoiseParams {
  int32_t mode = 5;
  int32_t amount = 100;
};

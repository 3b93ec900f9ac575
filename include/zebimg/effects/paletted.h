// Making palettes, and converting images to paletted ones.
#pragma once

#include <zebimg/effects/engine.h>

struct IMG_CONVERTTOPALETTED_PARAMS {
  int32_t colorCount = 0;
  int32_t unused1 = 0;
  int32_t smoothing = 0;
  int32_t ditherMode = 0;
  int32_t unused2 = 0;
  int32_t paletteType = 0;
  int32_t weights[4] = {};
  CLR_COLORSPEC color;
  int32_t useFirstWeight = 0;
  __RPALETTE* paletteCache = nullptr;
  uint8_t* weightBuffer = nullptr;
  int32_t reserved[4] = {};
};

// Filters that look at a pixel's neighbourhood, and noise.
#pragma once

#include <zebimg/effects/engine.h>

struct UserKernelParams {
  int32_t kernel[25] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  int32_t divisor = 1;
  int32_t offset = 0;
  int32_t lightnessOnly = 0;
};

struct JaggyDespeckleParams {
  int32_t width = 3;
  int32_t height = 3;
};

struct SharpenParams {
  int32_t level = 25;
  int32_t threshold = 0;
  int32_t lightnessOnly = 0;
};

struct SmoothParams {
  int32_t level = 50;
};

struct SoftenParams {
  int32_t level = 50;
};

struct PsychedelicParams {
  int32_t level = 127;
};

struct RemoveNoiseParams {
  int32_t threshold = 127;
  int32_t automatic = 1;
};

struct MedianParams {
  int32_t radius = 1;
};

struct DustScratchParams {
  int32_t radius = 1;
  int32_t threshold = 127;
};

struct PixelateParams {
  int32_t mode = 0;
  int32_t width = 10;
  int32_t height = 10;
  int32_t opacity = 100;
  int32_t centreX = 0;
  int32_t centreY = 0;
};

struct AddNoiseParams {
  int32_t noiseKind = 0;
  int32_t colorMode = 2;
  int32_t level = 50;
  int32_t density = 50;
  CLR_COLORSPEC color = {CLR_RGB};
};

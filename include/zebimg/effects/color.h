// Colour adjustments: effects that look at a pixel's channels together.
#pragma once

#include <zebimg/effects/engine.h>

struct DesaturateParams {
  int32_t unused = 0;
};

struct HSLExtendedParams {
  int32_t hue[9] = {};
  int32_t saturation[9] = {};
  int32_t lightness[9] = {};
};

struct SelectiveColorParams {
  int32_t cyan[9] = {};
  int32_t magenta[9] = {};
  int32_t yellow[9] = {};
  int32_t black[9] = {};
  int32_t mode = 0;
};

struct ReplaceColorsParams {
  CLR_COLORSPEC from = {CLR_RGB};
  CLR_COLORSPEC to = {CLR_RGB};
  int32_t skipNeutral = 0;
  int32_t direct = 0;
  int32_t tolerance = 50;
};

struct BWLensParams {
  int32_t huePercent[6] = {40, 60, 40, 60, 20, 80};
  int32_t tintOn = 0;
  int32_t passThrough = 0;
  double tintHue = 42.0;
  double tintSaturation = 20.0;
};

struct ChannelMixerParams {
  int32_t monochrome = 0;
  int32_t cmyk = 2;
  int16_t mix[20] = {};
};

struct PhotoFilterParams {
  int32_t filterRed = 255;
  int32_t filterGreen = 0;
  int32_t filterBlue = 0;
  int32_t density = 100;
  int32_t preserveLuminosity = 0;
};

struct VibranceParams {
  int32_t vibrance = 0;
  int32_t saturation = 0;
};

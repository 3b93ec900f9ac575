// Lighting effects, and helpers for a host's light editor.
#pragma once

#include <zebimg/effects/engine.h>

/// The brightness, 0..100 percent, at which `ambient` makes up what a light leaves of white. The light has the colour
/// `light` at `brightnessPct` percent and stands `angle` degrees above the picture; its highlight has the exponent
/// 100 - `exponentPct`. A black ambient colour gives 0.
///
/// The colours are measured by their grey for the grey, mask and one-bit types, by L for Lab, and by their RGB
/// lightness for all others. Stores the result in `*inOutPct`, and answers 1 if that changed it, else 0 (also for
/// null).
ZEB_API int IMGComputeAmbientBrightness(CLR_COLORSPEC light, CLR_COLORSPEC ambient, int angle, int exponentPct,
                                        int brightnessPct, int* inOutPct, int imageType,
                                        const ColorSystem::ColorContext& context);

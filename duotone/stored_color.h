// Inks' colours in their 12-byte form.
#pragma once

#include <zebplatform/color.h>
#include <zebplatform/spot_palettes.h>

namespace zeb {

inline CLR_COLORSPEC_125X storedForm(const CLR_COLORSPEC& color, const ColorSystem::ColorContext& context) {
  CLR_COLORSPEC_125X stored;
  color.SaveIn12(stored, context, false);
  return stored;
}

/// A stored colour, moved to the document palette if it comes from one that is not held.
inline CLR_COLORSPEC adoptedColor(const CLR_COLORSPEC_125X& stored) {
  CLR_COLORSPEC color;
  color.LoadFrom12(stored);
  WClrPaletteMgr::Instance().RemapUnknownSpotToDocumentPalette(color);
  return color;
}

}  // namespace zeb

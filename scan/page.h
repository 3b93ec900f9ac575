// A scanned page as auto crop and deskew look at it: grey, and at no more than 50 dpi.
#pragma once

#include <zebplatform/support/block.h>
#include <zebplatform/support/handles.h>

namespace zeb {

inline constexpr int kPageDpi = 50;

/// False for a paletted image without a palette.
bool hasGrayLevels(const _RIMAGE* scan);

/// Whether the scan's page is at another resolution than the scan itself.
bool isFinerThanPage(const _RIMAGE* scan);

/// The scan's page. Null if the scan has no resolution to go by, or is too small to leave a pixel.
ImageHandle pageOf(_RIMAGE* scan);

/// The page without its specks: the 3 x 3 median of each of its tiles, taken by itself.
OwnedBlock despeckled(_RIMAGE* page);

}  // namespace zeb

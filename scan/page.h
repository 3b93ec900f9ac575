// A scanned page as auto crop and deskew look at it: grey, and at no more than 50 dpi.
#pragma once

#include <zebplatform/support/block.h>
#include <zebplatform/support/handles.h>

#include "engine/padded_rows.h"

namespace zeb {

inline constexpr int kPageDpi = 50;

/// False for a paletted image without a palette.
bool hasGrayLevels(const _RIMAGE* scan);

/// Whether the scan's page is at another resolution than the scan itself.
bool isFinerThanPage(const _RIMAGE* scan);

/// The scan's page. Null if the scan has no resolution to go by, or is too small to leave a pixel.
ImageHandle pageOf(const _RIMAGE* scan);

using RowFilter = void (*)(const Block& out, int y, const PaddedRows& rows);

/// The page through a filter that reaches `radius` pixels. Each tile is taken by itself, with its edges repeated.
OwnedBlock filteredByTile(const ConstBlock& page, int radius, RowFilter filter);

/// The page without its specks: its 3 x 3 median, by tile.
OwnedBlock despeckled(const _RIMAGE* page);

}  // namespace zeb

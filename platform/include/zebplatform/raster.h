// The raster layer: images, their tiles and palettes, and operations on them.
// No function throws. Those that answer an int answer non-zero when done, unless they say otherwise.
#pragma once

#include <zebplatform/image.h>
#include <zebplatform/operations.h>
#include <zebplatform/palette.h>
#include <zebplatform/tiles.h>

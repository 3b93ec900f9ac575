// ZebImg's effects: all that a host needs to prepare and run them.
//
// There are two ways in. Directly: call an effect's Prep, fill an `EFFECT_DATA`, call `IMGDoImageEx`, and delete the
// prepared record (engine.h). Or by number: `IMGCreateEffectParams`, `IMGDoEffect`, `IMGDeleteEffectParams`
// (numbers.h).
//
// Unless its own text says otherwise, a Prep takes the image type (an `R_IMG_ENUM`) first, clamps its parameters into
// their ranges, copies what it needs of the caller's records, and answers a record that the caller deletes with
// `IMGDeleteParams`, or null when memory runs out. A run on an image type that the effect does not serve ends with
// `IMG_ERR_UNSUPPORTED`. An effect that "has no alpha form" fails when both images have alpha images.
//
// Threads: separate runs may go at once on several host threads, and may share a source image; each run's destination
// is its own. A prepared record serves one run at a time, since it keeps its scratch buffers between runs: prepare one
// for each thread. The library spreads a run over the processors itself (`MTSetCPUCount` in zebplatform/tasks.h).
//
// What a host is likely to meet:
// - `IMGDoEffect` answers only 1 or 0. To learn why it failed, call `IMGPrepareEffect` (numbers.h), which answers null
//   for a number that is not served and when memory runs out, then run the record with `IMGDoImageEx` and read the
//   `IMG_RESULT` that it answers. (On a paletted image `IMGDoEffect` runs a colour effect on the palette, where
//   `IMGDoImageEx` would take the indices for grey levels.)
// - A run in place on an image with an alpha image counts as both images having alpha, so an effect without an alpha
//   form refuses it, as `IMGDoImageEx` describes. To change the colours and leave alpha as it is, run from a copy
//   without alpha into the image: `RIPDuplicateImage(image, false)` as the source.
// - Rectangles count rows from the bottom, so `top >= bottom`. One given the other way round is empty: a run over it
//   answers `IMG_OK` and changes nothing, and `IMGDoEffect` answers 0.
// - By number, auto crop and deskew answer 0 when they have measured something, for compatibility (scan.h).
// - Images, pixels, rectangles, colours and threads are described in the zebplatform headers: raster.h (image.h,
//   tiles.h, operations.h, palette.h), rect.h, color.h and tasks.h.
#pragma once

#include <zebimg/effects/blur.h>
#include <zebimg/effects/chain.h>
#include <zebimg/effects/color.h>
#include <zebimg/effects/distort.h>
#include <zebimg/effects/engine.h>
#include <zebimg/effects/filters.h>
#include <zebimg/effects/lighting.h>
#include <zebimg/effects/numbers.h>
#include <zebimg/effects/paletted.h>
#include <zebimg/effects/scan.h>
#include <zebimg/effects/tone.h>

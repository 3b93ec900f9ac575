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

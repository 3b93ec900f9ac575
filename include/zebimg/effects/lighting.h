// Lighting effects, and helpers for a host's light editor.
#pragma once

#include <zebimg/effects/engine.h>

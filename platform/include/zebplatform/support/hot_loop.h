#pragma once

#include <zebplatform/support/internal.h>

/// Gives a function clones for the wider vector units, of which the loader picks the best; all that it calls is inlined
/// into each. The clones compute the same bytes. Such a function belongs in an unnamed namespace and must not throw.
/// The build's `ZEB_CLONES` may leave out the x86-64-v4 clone, or every clone but the default one.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12 && \
    !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#if defined(ZEB_NO_CLONES)
#define ZEB_HOT_LOOP __attribute__((flatten))
#elif defined(ZEB_CLONES_UP_TO_V3)
#define ZEB_HOT_LOOP __attribute__((flatten, target_clones("arch=x86-64-v3", "default")))
#else
#define ZEB_HOT_LOOP __attribute__((flatten, target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#endif
#else
#define ZEB_HOT_LOOP
#endif

/// Set where a routine of 256-bit integer intrinsics may stand in for a plain loop that gives the same bytes; it is
/// chosen at run time, where `hasAvx2()` answers true. A build without clones keeps to the plain loops.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(ZEB_NO_CLONES)
#define ZEB_AVX2_ROUTINES 1
namespace zeb {
inline bool hasAvx2() { return __builtin_cpu_supports("avx2"); }
}  // namespace zeb
#endif

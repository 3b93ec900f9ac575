// Which code a hot loop runs, by build and by processor. Every path gives the same bytes; only the speed differs.
//
// Two things choose. A function marked `ZEB_HOT_LOOP` may get clones for wider vector units beside its baseline
// (x86-64) code, and the loader picks the widest clone that the processor takes. And a few routines are written by
// hand for AVX2, each the twin of a plain form that states the same arithmetic in the file beside it (`foo.cpp` and
// `foo_avx2.cpp`); where they are built, `usesAvx2Routines()` picks between the two at run time, and nothing else does.
//
//   build                                     hot loops                     hand-written routines
//   GCC 12+, ZEB_CLONES=v4 (the default)      v4, v3 or baseline clone      AVX2 form where the processor has AVX2
//   GCC 12+, ZEB_CLONES=v3                    v3 or baseline clone          AVX2 form where the processor has AVX2
//   ZEB_CLONES=none, any compiler             baseline only                 plain forms only
//   Clang; GCC with address or thread         baseline only                 AVX2 form where the processor has AVX2
//     sanitizer; GCC before 12
//   any other processor                       baseline only                 plain forms only
//
// So the plain forms run whole only on processors without AVX2 and on the none build, which is why the whole suite
// runs on that build as well as on the default one.
#pragma once

#include <zebplatform/support/internal.h>

/// Gives a function clones for the wider vector units, of which the loader picks the best; all that it calls is inlined
/// into each. The clones compute the same bytes. Such a function belongs in an unnamed namespace and must not throw.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12 && \
    !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#if defined(ZEB_PLAIN_LOOPS_ONLY)
#define ZEB_HOT_LOOP __attribute__((flatten))
#elif defined(ZEB_CLONES_UP_TO_V3)
#define ZEB_HOT_LOOP __attribute__((flatten, target_clones("arch=x86-64-v3", "default")))
#else
#define ZEB_HOT_LOOP __attribute__((flatten, target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#endif
#else
#define ZEB_HOT_LOOP
#endif

/// Set where the routines written for AVX2 are built; their files and their dispatchers are wrapped in it.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(ZEB_PLAIN_LOOPS_ONLY)
#define ZEB_AVX2_ROUTINES 1
#endif

namespace zeb {

/// Whether this process runs the routines written for AVX2 rather than their plain forms: where the build has them and
/// the processor has AVX2. Asked once; safe to ask from a static initialiser.
inline bool usesAvx2Routines() {
#ifdef ZEB_AVX2_ROUTINES
  static const bool uses = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return uses;
#else
  return false;
#endif
}

}  // namespace zeb

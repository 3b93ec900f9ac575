// The former name of vector_paths.h, kept until the files that include it move to that header.
#pragma once

#include <zebplatform/support/vector_paths.h>

namespace zeb {

inline bool hasAvx2() { return usesAvx2Routines(); }

}  // namespace zeb

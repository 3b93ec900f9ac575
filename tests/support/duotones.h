// Sample duotones, and the means to compare them.
#pragma once

#include <zebimg/duotone.h>

#include <ostream>
#include <string>
#include <vector>

#include "duotone/settings.h"
#include "tests/support/stored.h"

inline void PrintTo(const HANDLEPOINT& point, std::ostream* out) { *out << '(' << point.x << ", " << point.y << ')'; }

namespace test {

using zeb::DuotoneHandle;
using Points = std::vector<HANDLEPOINT>;

inline const ColorSystem::ColorContext kContext;

DuotoneHandle newDuotone();

/// Three inks in use, with overprints. Ink i is CMYK (10 + i, 20, 30, 40) and has the curve L -> (L + i) mod 256; its
/// handles are (0, i) and (255, 255 - i), and ink 1 has a third, (64, 128). The overprints' components count 1 to 44.
DuotoneHandle sampleDuotone();
/// Pieces of its stored forms.
Bytes sampleColorBytes(int ink);
Bytes sampleHandleBytes(int ink);
Bytes sampleCurveBytes(int ink);
Bytes sampleOverprintBytes();

/// Gives an ink that has only its ends these handles, whether or not they make sense. Leaves the curve.
void setHandles(LINEINFODUO& ink, const Points& points);
/// Also checks the links and the count.
Points handlesOf(const LINEINFODUO& ink);

/// All that a record holds, as text.
std::string describe(const LINEINFODUO& ink);
std::string describe(const DUOTONEIUI& duotone);

}  // namespace test

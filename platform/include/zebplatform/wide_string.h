#pragma once

#include <string>

namespace KvoPlatform {

/// The string of paths and names. A `wchar_t` holds one Unicode code point.
template <class Char>
using KvoStringT = std::basic_string<Char>;

}  // namespace KvoPlatform

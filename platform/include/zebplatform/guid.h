#pragma once

#include <zebplatform/export.h>

#include <array>
#include <cstdint>
#include <string_view>

namespace KvoUtils {

/// A 128-bit identifier. A new one is null.
struct Guid {
  constexpr Guid() = default;
  /// Parses "01234567-89ab-cdef-0123-456789abcdef", in either case, with or without braces. Other text gives null.
  ZEB_API explicit Guid(std::wstring_view text);

  constexpr bool IsNull() const { return *this == Guid(); }
  constexpr bool operator==(const Guid&) const = default;

  std::array<uint8_t, 16> bytes{};  ///< In the order of the text.
};

}  // namespace KvoUtils

// A colour's 12-byte form has no room for a GUID, so it names its palette by a short key.
#pragma once

#include <zebplatform/color.h>
#include <zebplatform/guid.h>

namespace zeb {

using PaletteKey = decltype(CLR_COLORSPEC_125X::paletteKey);

constexpr PaletteKey keyOf(const KvoUtils::Guid& guid) {
  PaletteKey key{};
  for (size_t i = 0; i < guid.bytes.size(); ++i) key[i % key.size()] ^= guid.bytes[i];
  return key;
}

/// The GUID of the palette with that key. If none is held, a stand-in with the same key, so that the colour can be
/// stored again without loss; for the zero key that is the null GUID.
KvoUtils::Guid paletteWithKey(const PaletteKey& key);

}  // namespace zeb

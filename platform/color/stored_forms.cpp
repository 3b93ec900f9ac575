// A colour as twelve bytes, and as a record of an archive.

#include <zebplatform/archive.h>
#include <zebplatform/color.h>

#include <bit>
#include <cstddef>

#include "platform/color/models.h"
#include "platform/color/palette_keys.h"

static_assert(sizeof(CLR_COLORSPEC_125X) == 12 && offsetof(CLR_COLORSPEC_125X, paletteKey) == 1 &&
              offsetof(CLR_COLORSPEC_125X, spotIndex) == 4 && offsetof(CLR_COLORSPEC_125X, components) == 6);

using namespace zeb;

void CLR_COLORSPEC::SaveIn12(CLR_COLORSPEC_125X& stored, const ColorSystem::ColorContext&, bool) const {
  stored = {};
  // A model number beyond one byte is stored as no colour, since cutting it would name another
  // model: 261 would become 5, `CLR_RGB`.
  if (model > UINT8_MAX) return;
  stored.model = static_cast<uint8_t>(model);
  stored.paletteKey = keyOf(spotPalette);
  stored.spotIndex = spotIndex;
  if (canonicalModel(GetType()) == CLR_CMYK) {
    stored.components = {GetCyan(), GetMagenta(), GetYellow(), GetBlack()};
  } else {
    // Three 16-bit words fill the six bytes, in the machine's byte order; the fourth component is
    // dropped and loads as zero.
    stored.components = std::bit_cast<std::array<uint8_t, 6>>(std::array{components[0], components[1], components[2]});
  }
}

// Takes the library's lock through `paletteWithKey`, so it must not be called while that is held.
void CLR_COLORSPEC::LoadFrom12(const CLR_COLORSPEC_125X& stored) {
  *this = {.model = stored.model, .spotPalette = paletteWithKey(stored.paletteKey), .spotIndex = stored.spotIndex};
  if (canonicalModel(GetType()) == CLR_CMYK) {
    components = {stored.components[0], stored.components[1], stored.components[2], stored.components[3]};
  } else {
    const auto words = std::bit_cast<std::array<uint16_t, 3>>(stored.components);
    components = {words[0], words[1], words[2]};
  }
}

bool CLR_COLORSPEC::SaveIn(KvoClr::OutputArchive& archive) const {
  return archive.WriteValues(model, components, spotPalette, spotIndex);
}

bool CLR_COLORSPEC::LoadFrom(KvoClr::InputArchive& archive) {
  CLR_COLORSPEC loaded;
  // The order must match `SaveIn`, as the record carries no field names. `spare` is not in it and
  // stays zero, which matters because equality compares it too.
  if (!archive.ReadValues(loaded.model, loaded.components, loaded.spotPalette, loaded.spotIndex)) return false;
  *this = loaded;
  return true;
}

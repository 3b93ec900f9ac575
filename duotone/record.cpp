// Making, copying and deleting duotones.

#include <zebplatform/feature.h>
#include <zebplatform/spot_palettes.h>
#include <zebplatform/support/guard.h>

#include <utility>

#include "duotone/curve.h"
#include "duotone/handle_list.h"
#include "duotone/settings.h"

namespace zeb {
namespace {

using PaletteID = WClrPaletteMgr::PaletteID;

// The position is the ink's slot, so a new duotone, which starts with one ink, starts with black.
constexpr std::wstring_view kDefaultInkNames[DUO_MAX_INKS] = {L"PANTONE Process Black C", L"PANTONE Process Yellow C",
                                                              L"PANTONE Process Magenta C", L"PANTONE Process Cyan C"};

PaletteID fallbackPalette() {
  using FeatureManagement::Features::Color::Palettes::PANTONE::Plus::CmykCoated_func;
  // Looked up on the first call only; that answer, found or not, serves all later calls.
  static const PaletteID id = WClrPaletteMgr::Instance().GetPaletteIDFromGuid(KvoUtils::Guid(CmykCoated_func().guid));
  return id;
}

// The default palette's ink of that name, or else its nearest to what the name means elsewhere, or else no colour.
CLR_COLORSPEC inkNamed(std::wstring_view name, const ColorSystem::ColorContext& context) {
  const WClrPaletteMgr& palettes = WClrPaletteMgr::Instance();
  const PaletteID palette = palettes.GetPaletteIDFromGuid(WClrPaletteMgr::GetDefaultSpotPaletteGuid());
  CLR_COLORSPEC ink;
  if (palettes.GetPantoneColor(palette, name, ink, 0)) return ink;

  CLR_COLORSPEC wanted;
  const PaletteID fallback = fallbackPalette();
  if (fallback != WClrPaletteMgr::kInvalidPaletteID && palettes.GetPantoneColor(fallback, name, wanted, 0)) {
    // The search is in the default palette, so even a substitute is one of that palette's own
    // inks.
    const int closest = palettes.FindClosestColor(palette, context, wanted, nullptr);
    // A negative index means that nothing matched, and the ink stays as it was constructed.
    if (closest >= 0) palettes.GetPaletteColor(palette, closest, ink, false);
  }
  return ink;
}

Settings defaultSettings(const ColorSystem::ColorContext& context) {
  Settings settings{.inkCount = 1};
  // Inks beyond the count are filled in too, so that raising the count later finds handles, a
  // curve and a colour there.
  for (int i = 0; i < DUO_MAX_INKS; ++i) {
    Ink& ink = settings.inks[i];
    ink.handles = {{0, 0}, {DUO_LEVELS - 1, kFullInk}};
    drawCurve(ink.handles, ink.curve);
    ink.color = inkNamed(kDefaultInkNames[i], context);
  }
  return settings;
}

DUOTONEIUI* newWithOverprints(const Settings& settings, const ColorSystem::ColorContext& context) {
  DuotoneHandle duotone = makeDuotone(settings);
  // A duplicate whose source had its overprints ready keeps the copied ones; a new duotone, whose
  // flag is 0, has them worked out here. The handle still owns the record, so a throw deletes it.
  if (!duotone->overprintsReady) DUOSetupOverPrint(duotone.get(), DUO_ALL_INKS, DUO_NONE, context);
  return duotone.release();
}

}  // namespace
}  // namespace zeb

using namespace zeb;

DUOTONEIUI* DUOCreateDuotone(const ColorSystem::ColorContext& context) {
  return guard<DUOTONEIUI*>(nullptr, [&] { return newWithOverprints(defaultSettings(context), context); });
}

DUOTONEIUI* DUODuplicateDuotone(const DUOTONEIUI* source, const ColorSystem::ColorContext& context) {
  if (!source) return nullptr;
  return guard<DUOTONEIUI*>(nullptr, [&] { return newWithOverprints(valueOf(*source), context); });
}

int DUOCopyDuotone(DUOTONEIUI* destination, const DUOTONEIUI* source) {
  if (!destination || !source) return 0;
  return guard(0, [&] {
    // The source is read into a value before the destination changes, so the two may be the same
    // record.
    assign(*destination, valueOf(*source));
    return 1;
  });
}

int DUODeleteDuotone(DUOTONEIUI* duotone) {
  if (!duotone) return 1;
  SpareHandles none;
  // The handles hang off the record in lists, so they go first. Shrinking to nothing needs no
  // spares, hence the empty supply.
  for (LINEINFODUO& ink : duotone->ink) resizeList(ink, 0, none);
  delete duotone;
  return 1;
}

// The caller's pointer is null before the deletion begins, so a second call finds nothing to
// delete and still returns 1.
int DUODeleteDuotone(DUOTONEIUI** duotone) { return !duotone || DUODeleteDuotone(std::exchange(*duotone, nullptr)); }

void DUOGetColorName(KvoPlatform::KvoStringT<wchar_t>& name, const CLR_COLORSPEC* color) {
  if (!color) return name.clear();
  const WClrPaletteMgr& palettes = WClrPaletteMgr::Instance();
  palettes.GetColorName(palettes.GetPaletteIDFromGuid(color->spotPalette), *color, name);
}

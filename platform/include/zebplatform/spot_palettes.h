// Palettes of named inks. A spot colour is an ordinary colour that also knows its palette and its place there.
#pragma once

#include <zebplatform/color.h>
#include <zebplatform/export.h>
#include <zebplatform/guid.h>
#include <zebplatform/wide_string.h>

#include <span>
#include <string_view>

/// The process's spot palettes. It starts with two: the built-in one, which is the default and holds the four process
/// inks as plain CMYK colours, and the empty document palette. Palettes are never removed. Safe from several threads.
/// Where a call finds nothing, it leaves the caller's colour as it was.
class ZEB_API WClrPaletteMgr {
 public:
  using PaletteID = int;
  static constexpr PaletteID kInvalidPaletteID = -1;

  struct Entry {
    std::wstring_view name;
    CLR_COLORSPEC color;
  };

  static WClrPaletteMgr& Instance();

  static KvoUtils::Guid GetDefaultSpotPaletteGuid();
  /// Chooses the palette that new duotones take their inks from. False for one that is not held.
  static bool SetDefaultSpotPaletteGuid(const KvoUtils::Guid& guid);
  static KvoUtils::Guid GetDocumentPaletteGuid();

  /// Adds a copy of up to 65536 entries. Invalid when memory runs out, and when the GUID's short key (see
  /// `CLR_COLORSPEC_125X`) is zero or that of a palette already held.
  PaletteID AddPalette(const KvoUtils::Guid& guid, std::span<const Entry> entries);
  PaletteID GetPaletteIDFromGuid(const KvoUtils::Guid& guid) const;

  /// The colour at an index, as a spot colour.
  bool GetPaletteColor(PaletteID palette, int index, CLR_COLORSPEC& color, bool reserved = false) const;
  /// The colour of exactly that name, as a spot colour.
  bool GetPantoneColor(PaletteID palette, std::wstring_view name, CLR_COLORSPEC& color, int reserved = 0) const;
  /// The index of the first entry at the least distance in Lab; -1 if there is none.
  int FindClosestColor(PaletteID palette, const ColorSystem::ColorContext& context, const CLR_COLORSPEC& color,
                       const void* reserved = nullptr) const;
  /// The name of a spot colour of that palette. Empty for any other colour, and when memory runs out.
  void GetColorName(PaletteID palette, const CLR_COLORSPEC& color, KvoPlatform::KvoStringT<wchar_t>& name) const;

  /// Makes a spot colour whose palette is not held a nameless entry of the document palette or, when there is no room
  /// for that, an ordinary colour. It looks the same either way. Other colours are left alone.
  void RemapUnknownSpotToDocumentPalette(CLR_COLORSPEC& color);

 private:
  WClrPaletteMgr() = default;
};

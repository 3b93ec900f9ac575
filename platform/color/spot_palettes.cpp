// Looking a colour up allocates nothing, so that a lack of memory can never pass for a missing ink.

#include <zebplatform/feature.h>
#include <zebplatform/spot_palettes.h>
#include <zebplatform/support/guard.h>

#include <algorithm>
#include <forward_list>
#include <limits>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/color/palette_keys.h"

namespace zeb {
namespace {

using KvoUtils::Guid;
using Entry = WClrPaletteMgr::Entry;
using PaletteID = WClrPaletteMgr::PaletteID;

constexpr const wchar_t* kBuiltInGuid = L"7c1e5a52-93d4-4b0f-a6e8-2f60d1b7c349";
constexpr const wchar_t* kDocumentGuid = L"d08b36f1-5e27-49ac-8c13-b94a70e2f5d6";
enum : PaletteID { kBuiltIn, kDocument, kFirstAdded };

constexpr size_t kMaxEntries = size_t{std::numeric_limits<decltype(CLR_COLORSPEC::spotIndex)>::max()} + 1;
// Stored colours feed this palette, so it must not grow at their will.
constexpr size_t kMaxDocumentEntries = 1024;

constexpr Entry kProcessInks[] = {
    {L"PANTONE Process Cyan C", {CLR_CMYK255, {255, 0, 0, 0}}},
    {L"PANTONE Process Magenta C", {CLR_CMYK255, {0, 255, 0, 0}}},
    {L"PANTONE Process Yellow C", {CLR_CMYK255, {0, 0, 255, 0}}},
    {L"PANTONE Process Black C", {CLR_CMYK255, {0, 0, 0, 255}}},
};

// `entries` is a view into storage that may belong to the library, so use it only while the lock
// is held.
struct Palette {
  Guid guid;
  std::span<const Entry> entries;
};

struct AddedPalette {
  Guid guid;
  std::vector<Entry> entries;
  // List nodes stay put when the palette is moved or the list grows; strings kept in a vector
  // could move and leave the names dangling.
  std::forward_list<std::wstring> names;  // What the entries' names point into.
};

struct Library {
  PaletteID count() const { return kFirstAdded + static_cast<PaletteID>(added.size()); }

  // An unknown palette is an empty one.
  Palette operator[](PaletteID id) const {
    if (id == kBuiltIn) return {builtInGuid, kProcessInks};
    if (id == kDocument) return {documentGuid, document};
    if (id < 0 || id >= count()) return {};
    return {added[id - kFirstAdded].guid, added[id - kFirstAdded].entries};
  }

  // No two palettes share a key.
  PaletteID find(const PaletteKey& key) const {
    for (PaletteID id = 0; id < count(); ++id) {
      if (keyOf((*this)[id].guid) == key) return id;
    }
    return WClrPaletteMgr::kInvalidPaletteID;
  }

  // Different GUIDs can share a key, so the whole GUID is compared as well. An unknown key gives
  // the empty palette, whose null GUID equals a null `guid`, but `id` is then already the invalid
  // one.
  PaletteID find(const Guid& guid) const {
    const PaletteID id = find(keyOf(guid));
    return (*this)[id].guid == guid ? id : WClrPaletteMgr::kInvalidPaletteID;
  }

  const Guid builtInGuid{kBuiltInGuid};
  const Guid documentGuid{kDocumentGuid};
  Guid defaultGuid = builtInGuid;
  std::vector<Entry> document;
  std::vector<AddedPalette> added;
};

// The one way to the library, which it keeps locked while it lives.
class LockedLibrary {
 public:
  Library& operator*() const {
    static Library library;
    return library;
  }
  Library* operator->() const { return &**this; }

 private:
  // Not recursive: code that holds a `LockedLibrary` must not call a function that makes another,
  // such as `paletteWithKey` or `GetPaletteIDFromGuid`; it uses `library->find` instead.
  static inline std::mutex mutex_;
  std::lock_guard<std::mutex> lock_{mutex_};
};

CLR_COLORSPEC withoutPalette(const CLR_COLORSPEC& color) { return {color.model, color.components}; }

bool getSpotColor(const Palette& palette, size_t index, CLR_COLORSPEC& color) {
  if (index >= palette.entries.size()) return false;
  color = withoutPalette(palette.entries[index].color);
  color.spotPalette = palette.guid;
  color.spotIndex = static_cast<uint16_t>(index);
  return true;
}

std::optional<int64_t> squaredDistance(CLR_COLORSPEC a, CLR_COLORSPEC b, const ColorSystem::ColorContext& context) {
  if (!WClrConvert::ConvertColorSpec(a, CLR_LAB, a, context)) return std::nullopt;
  if (!WClrConvert::ConvertColorSpec(b, CLR_LAB, b, context)) return std::nullopt;
  const auto step = [&](int i) { return int64_t{a.components[i]} - b.components[i]; };
  // With eight fraction bits the full range of L is 65280 steps; times 100 / 255 that is 25600, or
  // 100 units of 256 steps, the unit of a and b. The offset of 128 in a and b cancels in the
  // subtraction.
  const int64_t lightness = step(0) * 100 / 255;  // It is kept on a wider scale than a and b.
  return lightness * lightness + step(1) * step(1) + step(2) * step(2);
}

}  // namespace

Guid paletteWithKey(const PaletteKey& key) {
  const LockedLibrary library;
  Guid guid = (*library)[library->find(key)].guid;
  // The key goes into bytes 0 to 2 and the rest stay zero, so `keyOf` gives the same key back: {1,
  // 2, 3} folds to {1, 2, 3}.
  if (guid.IsNull()) std::ranges::copy(key, guid.bytes.begin());
  return guid;
}

}  // namespace zeb

using namespace zeb;

const FeatureManagement::Feature& FeatureManagement::Features::Color::Palettes::PANTONE::Plus::CmykCoated_func() {
  static constexpr Feature feature{kBuiltInGuid};
  return feature;
}

WClrPaletteMgr& WClrPaletteMgr::Instance() {
  static WClrPaletteMgr manager;
  return manager;
}

Guid WClrPaletteMgr::GetDefaultSpotPaletteGuid() { return LockedLibrary()->defaultGuid; }

bool WClrPaletteMgr::SetDefaultSpotPaletteGuid(const Guid& guid) {
  const LockedLibrary library;
  // Palettes are never removed, so a default accepted here stays known.
  if (library->find(guid) == kInvalidPaletteID) return false;
  library->defaultGuid = guid;
  return true;
}

Guid WClrPaletteMgr::GetDocumentPaletteGuid() { return LockedLibrary()->documentGuid; }

PaletteID WClrPaletteMgr::AddPalette(const Guid& guid, std::span<const Entry> entries) {
  const LockedLibrary library;
  const PaletteKey key = keyOf(guid);
  // A zero key is what a colour without a palette stores, so no palette may have it. A shared key
  // is refused too, even between different GUIDs: swapping bytes 0 and 3 leaves the key unchanged.
  // Adding the same GUID twice therefore fails the second time.
  if (key == PaletteKey{} || library->find(key) != kInvalidPaletteID || entries.size() > kMaxEntries) {
    return kInvalidPaletteID;
  }
  return guard(kInvalidPaletteID, [&] {
    AddedPalette palette{guid};
    for (const Entry& entry : entries)
      palette.entries.push_back({palette.names.emplace_front(entry.name), entry.color});
    // Comes last, so that an exception while copying leaves the library untouched.
    library->added.push_back(std::move(palette));
    return library->count() - 1;
  });
}

PaletteID WClrPaletteMgr::GetPaletteIDFromGuid(const Guid& guid) const { return LockedLibrary()->find(guid); }

bool WClrPaletteMgr::GetPaletteColor(PaletteID palette, int index, CLR_COLORSPEC& color, bool) const {
  return index >= 0 && getSpotColor((*LockedLibrary())[palette], index, color);
}

bool WClrPaletteMgr::GetPantoneColor(PaletteID palette, std::wstring_view name, CLR_COLORSPEC& color, int) const {
  const LockedLibrary library;
  const Palette held = (*library)[palette];
  // A missing name yields the end, whose offset is the number of entries, and `getSpotColor`
  // refuses that index. Of equal names the first wins.
  return getSpotColor(held, std::ranges::find(held.entries, name, &Entry::name) - held.entries.begin(), color);
}

int WClrPaletteMgr::FindClosestColor(PaletteID palette, const ColorSystem::ColorContext& context,
                                     const CLR_COLORSPEC& color, const void*) const {
  const LockedLibrary library;
  const std::span<const Entry> entries = (*library)[palette].entries;
  int closest = -1;
  int64_t least = std::numeric_limits<int64_t>::max();
  for (int i = 0; i < std::ssize(entries); ++i) {
    const std::optional<int64_t> distance = squaredDistance(color, entries[i].color, context);
    // Entries with no Lab form are skipped, and a tie keeps the earlier entry. The answer stays -1
    // for an empty or unknown palette, and when `color` itself cannot be converted.
    if (distance && *distance < least) {
      least = *distance;
      closest = i;
    }
  }
  return closest;
}

void WClrPaletteMgr::GetColorName(PaletteID palette, const CLR_COLORSPEC& color,
                                  KvoPlatform::KvoStringT<wchar_t>& name) const {
  const LockedLibrary library;
  const Palette held = (*library)[palette];
  name.clear();
  if (held.guid != color.spotPalette || color.spotIndex >= held.entries.size()) return;
  guard(false, [&] {
    name = held.entries[color.spotIndex].name;
    return true;
  });
}

void WClrPaletteMgr::RemapUnknownSpotToDocumentPalette(CLR_COLORSPEC& color) {
  const LockedLibrary library;
  if (color.spotPalette.IsNull() || library->find(color.spotPalette) != kInvalidPaletteID) return;
  // Stripped before the search because document entries are held without palette or index, so
  // equality rests on model and components. If no place is found, the colour stays this plain one.
  color = withoutPalette(color);
  guard(false, [&] {
    std::vector<Entry>& document = library->document;
    const size_t index = std::ranges::find(document, color, &Entry::color) - document.begin();
    // A new colour lands at `index`, the old size: the second distinct one gets place 1, and a
    // repeat finds that place again. With 1024 held, a new one is not added, and `getSpotColor`
    // refuses index 1024.
    if (index == document.size() && index < kMaxDocumentEntries) document.push_back({{}, color});
    return getSpotColor((*library)[kDocument], index, color);
  });
}

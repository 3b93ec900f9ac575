// Duotones: how a grey picture is printed with one to four inks, and the forms in which such settings are stored.
//
// A host makes a duotone, chooses the inks' colours, shapes their curves with handles, and has it turned into a palette
// under which the picture's grey bytes show as the print. Unless its own text says otherwise, a function answers 1 for
// success and 0 (or null) for failure, which includes a null argument and a lack of memory, and one that fails changes
// nothing. Records are not locked: one thread works on a record at a time. Stored forms are little-endian.
#pragma once

#include <zebplatform/archive.h>
#include <zebplatform/color.h>
#include <zebplatform/export.h>
#include <zebplatform/palette.h>
#include <zebplatform/wide_string.h>

#include <cstdint>

inline constexpr int DUO_MAX_INKS = 4;
inline constexpr int DUO_LEVELS = 256;  ///< Tone levels, from bare paper (0) to the darkest.
inline constexpr int DUO_MIN_HANDLES = 2;
inline constexpr int DUO_MAX_HANDLES = 255;

// ---- Records --------------------------------------------------------------------------------------------------------

struct HANDLEPOINT {
  int16_t x;  ///< The tone level, 0..255.
  int16_t y;  ///< The amount of ink there, 0..255. With any other, the handle does not count for the curve.

  bool operator==(const HANDLEPOINT&) const = default;
};

/// A control point of a curve, in its ink's list. The host may move the point; the links are the library's.
struct LINEHANDLE {
  HANDLEPOINT point;
  LINEHANDLE* next;  ///< Null at the tail.
  LINEHANDLE* prev;  ///< Null at the head.
};

/// An ink. Its handles are released with the duotone that it belongs to, not by its destructor.
struct LINEINFODUO {
  uint8_t handleCount = 0;  ///< Head and tail included. The handles between them stand in ascending x.
  LINEHANDLE* head = nullptr;
  LINEHANDLE* tail = nullptr;
  uint32_t curve[DUO_LEVELS]{};  ///< The amount of ink, 0..255, at each tone level.
  CLR_COLORSPEC inkColor;

  /// Stores handles, curve and colour in an archive; see `DUOTONEIUI::SaveIn`.
  ZEB_API bool SaveIn(KvoClr::OutputArchive& archive) const;
  ZEB_API bool LoadFrom(KvoClr::InputArchive& archive);
};

/// The colour printed where inks overlap; components 0..255.
struct OVERPRINT {
  int32_t cyan;
  int32_t magenta;
  int32_t yellow;
  int32_t black;

  bool operator==(const OVERPRINT&) const = default;
};

/// The overprints' indexes, named by the inks that overlap.
enum DUO_OVERPRINT : int {
  DUO_OVERPRINT_01,
  DUO_OVERPRINT_02,
  DUO_OVERPRINT_03,
  DUO_OVERPRINT_12,
  DUO_OVERPRINT_13,
  DUO_OVERPRINT_23,
  DUO_OVERPRINT_012,
  DUO_OVERPRINT_013,
  DUO_OVERPRINT_023,
  DUO_OVERPRINT_123,
  DUO_OVERPRINT_0123,
  DUO_OVERPRINTS,
};

/// A duotone. One that is merely constructed has no handles; it gets them by being loaded or copied into.
struct DUOTONEIUI {
  LINEINFODUO ink[DUO_MAX_INKS];
  OVERPRINT overprint[DUO_OVERPRINTS]{};
  uint32_t overprintsReady = 0;  ///< Whether the overprints have been set up.
  uint8_t inkCount = 0;          ///< The first 1..4 inks are in use.
  uint32_t useOverprint = 0;     ///< Whether overlapping inks print as their overprint, not as their own mixture.

  /// Stores every field in an archive, as tag 1 and a closing empty tag 0. Answers the archive's status.
  ZEB_API bool SaveIn(KvoClr::OutputArchive& archive) const;
  /// Takes everything as stored; nothing is recomputed. Tags of newer writers are skipped, and where an older one wrote
  /// no tag 1 the record, or the ink, stays as it is. Fails for a tag longer than the rest of the archive, an ink with
  /// fewer than two handles and more than four inks. Answers the archive's status.
  ZEB_API bool LoadFrom(KvoClr::InputArchive& archive);
};

/// A duotone with one ink in use. Its inks are process black, yellow, magenta and cyan from the default spot palette
/// (or the nearest that it has), each with a straight curve, and its overprints are their mixtures.
ZEB_API DUOTONEIUI* DUOCreateDuotone(const ColorSystem::ColorContext& context);
/// A new duotone like `source`. Overprints that were not set up there are in the copy.
ZEB_API DUOTONEIUI* DUODuplicateDuotone(const DUOTONEIUI* source, const ColorSystem::ColorContext& context);
/// Makes `destination` like `source` in everything.
ZEB_API int DUOCopyDuotone(DUOTONEIUI* destination, const DUOTONEIUI* source);
/// Deletes a duotone with its handles. Null is ignored; the answer is always 1.
ZEB_API int DUODeleteDuotone(DUOTONEIUI* duotone);
/// The same, and sets the pointer to null.
ZEB_API int DUODeleteDuotone(DUOTONEIUI** duotone);

/// The name of a spot colour in its palette; empty for any other colour.
ZEB_API void DUOGetColorName(KvoPlatform::KvoStringT<wchar_t>& name, const CLR_COLORSPEC* color);

// ---- Curves ---------------------------------------------------------------------------------------------------------

/// Adds a handle, before any with the same x. Null unless x lies strictly between the head's and the tail's, and when
/// the ink already has `DUO_MAX_HANDLES`. The curve is not rebuilt.
ZEB_API LINEHANDLE* DUOAddHandle(LINEINFODUO* ink, const HANDLEPOINT* position);
/// Deletes one of this ink's handles; fails for the head and the tail. The curve is not rebuilt.
ZEB_API int DUODeleteHandle(LINEINFODUO* ink, LINEHANDLE* handle);

/// Rebuilds the curve through the handles that count: those with y in 0..255, and of several at one x the first. One
/// gives a constant, three a parabola and more a chain of cubics; none is a failure. Two give a straight line from the
/// head's y at level 0 to the tail's at level 255, wherever they stand.
ZEB_API int DUOCreateLinePoints(LINEINFODUO* ink);

// ---- Colours --------------------------------------------------------------------------------------------------------

inline constexpr int DUO_NONE = -1;     ///< For `changedInk` and `index`.
inline constexpr int DUO_ALL_INKS = 4;  ///< For `changedInk`.

/// Resets overprints to the mixture of their inks at full strength: those that contain ink `changedInk` (0..3), and the
/// one at `index`. The others keep what the host gave them. Any other `changedInk` but `DUO_NONE` still resets
/// `DUO_OVERPRINT_0123`. Sets `overprintsReady` even if it reset none.
ZEB_API int DUOSetupOverPrint(DUOTONEIUI* duotone, int changedInk, int index, const ColorSystem::ColorContext& context);

/// An overprint as a `CLR_CMYK255` colour. A component above 255 gives 255, a negative one its low byte.
ZEB_API void DUOGetOverPrintColor(const OVERPRINT* overprint, CLR_COLORSPEC* color);
/// Sets an overprint from a colour of any model.
ZEB_API void DUOSetOverPrintColor(OVERPRINT* overprint, const CLR_COLORSPEC* color,
                                  const ColorSystem::ColorContext& context);

/// Fills a palette with the printed colours: entry 255 - L is that of tone level L, so a grey byte is its own index.
/// A palette of fewer than 256 entries gets those that it has. Curve values above 255 count as 255; an `inkCount`
/// outside 1..4 gives bare paper.
ZEB_API int DUOCreateDuotoneTable(const DUOTONEIUI* duotone, __RPALETTE* palette,
                                  const ColorSystem::ColorContext& context);

// ---- Files ----------------------------------------------------------------------------------------------------------
// A duotone file holds the overprints, the ink count, and all four inks' colours and handles; an ink file one ink's.
// Loading leaves the other fields alone, the curves too: call `DUOCreateLinePoints` afterwards. It fails, changing
// nothing, for a file that ends before its counts say, an ink with fewer than two handles, a handle at a level outside
// 0..255, handles out of order (those between the ends in ascending x, strictly inside them), or exact amounts that
// are not those given in percent. An ink count above four is loaded as it is, and prints bare paper. Older files,
// whose amounts are only in whole percent, load too.
//
// A save that fails leaves the previous file as it was. A save writes a new file beside the old one and renames it
// over it, so that a crash, too, leaves one or the other whole. But a file that has other names (hard links), one
// whose owner the new file could not be given, or one in a folder that may not be written is written over in place
// instead, and that is not safe against a crash: one during the save can leave a mixture of the new file and the old
// one, which as a rule then fails to load.

ZEB_API int DUOSaveDuotoneFile(const DUOTONEIUI* duotone, const KvoPlatform::KvoStringT<wchar_t>& path,
                               const ColorSystem::ColorContext& context);
ZEB_API int DUOLoadDuotoneFile(DUOTONEIUI* duotone, const KvoPlatform::KvoStringT<wchar_t>& path);
ZEB_API int DUOSaveInkFile(const LINEINFODUO* ink, const KvoPlatform::KvoStringT<wchar_t>& path,
                           const ColorSystem::ColorContext& context);
ZEB_API int DUOLoadInkFile(LINEINFODUO* ink, const KvoPlatform::KvoStringT<wchar_t>& path);

// ---- The array form -------------------------------------------------------------------------------------------------

struct XAVINKARRAY {
  uint8_t handleCount;
  uint8_t padding1;
  HANDLEPOINT handles[DUO_MAX_HANDLES + 1];
  uint8_t padding2[2];
  uint32_t curve[DUO_LEVELS];
  CLR_COLORSPEC_125X inkColor;
};

/// A duotone, all but `overprintsReady`, as one block of 8440 bytes.
struct XAVDUOTONEARRAY {
  XAVINKARRAY ink[DUO_MAX_INKS];
  OVERPRINT overprint[DUO_OVERPRINTS];
  uint8_t inkCount;
  uint8_t padding[3];
  uint32_t useOverprint;
};

/// A block of zeros.
ZEB_API XAVDUOTONEARRAY* DUOAllocateDuotoneArray();
/// Deletes a block and sets the pointer to null. Null is ignored; the answer is always 1.
ZEB_API int DUODeleteDuotoneArray(XAVDUOTONEARRAY** array);

/// A new block. With `percent`, its curve values and its handles' y are rounded percentages.
ZEB_API XAVDUOTONEARRAY* DUOConvertListToArray(const DUOTONEIUI* duotone, int percent,
                                               const ColorSystem::ColorContext& context);
/// A new duotone with the block's curves, and `overprintsReady` set. Null unless `inkCount` is 1..4, `useOverprint` is
/// 0 or 1, and each of the four inks has two handles or more, with all coordinates and curve values in 0..255; with
/// `percent`, amounts above 100 are refused too, since they would make more than full ink. A spot colour from a palette
/// that is not held moves to the document palette.
ZEB_API DUOTONEIUI* DUOConvertArrayToList(const XAVDUOTONEARRAY* array, int percent);

/// `DUOSetupOverPrint` for a block.
ZEB_API int DUOSetupXavOverPrint(XAVDUOTONEARRAY* array, int changedInk, int index,
                                 const ColorSystem::ColorContext& context);

// ---- The property form ----------------------------------------------------------------------------------------------

/// The 244-byte head of a block that goes on with the `HANDLEPOINT`s of all four inks. It holds no curves.
struct DUOTONEPROP {
  uint16_t size;  ///< Of the whole block, in bytes.
  uint8_t inkCount;
  uint8_t padding;
  uint32_t useOverprint;
  OVERPRINT overprint[DUO_OVERPRINTS];  ///< All zero in older blocks.
  uint8_t handleCount[DUO_MAX_INKS];
  CLR_COLORSPEC_125X inkColor[DUO_MAX_INKS];
  int16_t firstPoint[DUO_MAX_INKS];  ///< How many points come before the ink's own.
};

/// Makes a block, which the caller releases with `DeleteDuotoneProperty`.
ZEB_API int ConvertDUOTONEIUItoDUOTONEPROP(const DUOTONEIUI* duotone, DUOTONEPROP** property,
                                           const ColorSystem::ColorContext& context);
/// Sets a duotone from a block, reading no more than `size` bytes, and rebuilds its curves. Overprints that are all
/// zero leave the duotone's as they are; others set `overprintsReady`. Fails for an ink with fewer than two handles,
/// for more than four inks, and where `size`, the handle counts and `firstPoint` do not agree.
ZEB_API int ConvertDUOTONEPROPtoDUOTONEIUI(const DUOTONEPROP* property, DUOTONEIUI* duotone);
ZEB_API int DeleteDuotoneProperty(DUOTONEPROP* property);

// The settings of one of the host's lenses, and the five older forms in which its documents hold them.
//
// What the kinds, the header and the blocks mean is the host's business: the library only carries them.
#pragma once

#include <zebplatform/color.h>
#include <zebplatform/export.h>
#include <zebplatform/style.h>

#include <cstdint>

struct LENSHEADER {
  uint8_t block1[1024];
  uint8_t block2[5120];
  uint32_t word;
};

// ---- Older forms ----------------------------------------------------------------------------------------------------
// Little-endian records of fixed size. `block` holds the block of the record's own kind, if the form knows that kind:
// its fields without padding, colours as `CLR_COLORSPEC_125X`. All else is zero.

/// Kinds 1 to 23.
struct LENSINFO_QVD12 {
  uint32_t kind;
  LENSHEADER header;
  uint8_t block[10340];
};

/// Kinds 24 to 27. Of kind 24, `addedWord` and the upper half of `lastValue` are stored as zero and read as zero.
struct LENSINFO_QVD14 {
  uint32_t kind;
  LENSHEADER header;
  uint8_t block[1464];
};

/// Kinds 24 and 28.
struct LENSINFO_QVD15 {
  uint32_t kind;
  LENSHEADER header;
  uint8_t block[168];
};

/// Kind 29.
struct LENSINFO_QVD16_3 {
  uint32_t kind;
  uint8_t block[12];
};

/// Kind 30.
struct LENSINFO_QVD17_3 {
  uint32_t kind;
  uint8_t block[4];
};

// ---- The record -----------------------------------------------------------------------------------------------------

/// The plain data of a `LENSINFO`: a block for each kind but 12 and 13, which need none.
struct LENSFIELDS {
  struct ValueAndWord {
    double value;
    uint32_t word;
  };

  uint32_t kind;  ///< 1..30, or 0 for none.
  LENSHEADER header;
  ValueAndWord kind1;
  uint8_t kind2[96];
  uint8_t kind3[10340];
  struct {
    CLR_COLORSPEC colors[6];
    uint32_t words[4];
  } kind4;
  struct {
    uint8_t bytes[16];
    double value;
  } kind5;
  uint8_t kind6[160];
  uint32_t kind7;
  uint32_t kind8;
  uint8_t kind9[28];
  struct {
    CLR_COLORSPEC colors[2];
    uint32_t words[3];
  } kind10;
  struct {
    uint32_t words[4];
    CLR_COLORSPEC color;
  } kind14;
  double kind15;
  uint32_t kind18;
  double kind19;
  ValueAndWord kind20;
  uint32_t kind22;
  uint32_t kind23;
  double kind16;
  uint8_t kind17[16];
  struct {
    uint8_t bytes[144];
    uint32_t word;
  } kind11;
  uint32_t kind21;
  struct {
    uint32_t words[7];
    uint32_t addedWord;
    uint64_t values[3];
    uint32_t moreWords[2];
    uint8_t bytes[96];
    uint64_t lastValue;
  } kind24;
  uint8_t kind25[48];
  struct {
    uint8_t bytes[16];
    uint32_t word;
  } kind26;
  double kind28;
  uint8_t kind27[1460];
  ValueAndWord kind29;
  uint32_t kind30;
};

struct ZEB_API LENSINFO : LENSFIELDS {
  /// A cleared record.
  LENSINFO();
  /// Copies every block, whatever the kind, and makes a flattened copy of the style. When there is no memory for that,
  /// the copy has everything else and a null `style`, by which the caller can tell.
  LENSINFO(const LENSINFO& other) noexcept;
  LENSINFO& operator=(const LENSINFO& other) noexcept;
  ~LENSINFO();

  /// Sets everything to zero and the colours to no colour, and deletes the style.
  void Clear();

  /// Clears the record, then takes the kind, the header if the form has one, and the kind's block if the form knows it.
  LENSINFO& operator=(const LENSINFO_QVD12& form);
  LENSINFO& operator=(const LENSINFO_QVD14& form);
  LENSINFO& operator=(const LENSINFO_QVD15& form);
  LENSINFO& operator=(const LENSINFO_QVD16_3& form);
  LENSINFO& operator=(const LENSINFO_QVD17_3& form);

  /// The reverse. The style is never stored.
  void SaveIn(LENSINFO_QVD12& form, const ColorSystem::ColorContext& context) const;
  void SaveIn(LENSINFO_QVD14& form, const ColorSystem::ColorContext& context) const;
  void SaveIn(LENSINFO_QVD15& form, const ColorSystem::ColorContext& context) const;
  void SaveIn(LENSINFO_QVD16_3& form, const ColorSystem::ColorContext& context) const;
  void SaveIn(LENSINFO_QVD17_3& form, const ColorSystem::ColorContext& context) const;

  Tessaro::Style* style = nullptr;  ///< Null, or made with `new` and owned by the record.
};

// Lens settings and their older forms. One table says which bytes of the record lie where in which form; saving and
// loading both walk it.

#include <zebimg/lens.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

#include "duotone/stored_color.h"

// Converts a lens record to and from five stored forms. Each SaveIn and each assignment from a
// form passes its version to the shared save or load, which carries the kind, the header if the
// form has one, and the pieces listed for that version and kind. Bytes are copied as they are,
// while colours change between their record and stored forms. The style lies outside all this:
// each record owns its own, copying a record clones it, and loading a form drops it.
static_assert(sizeof(LENSINFO_QVD12) == 16492 && offsetof(LENSINFO_QVD12, block) == 6152);
static_assert(sizeof(LENSINFO_QVD14) == 7616 && offsetof(LENSINFO_QVD14, block) == 6152);
static_assert(sizeof(LENSINFO_QVD15) == 6320 && offsetof(LENSINFO_QVD15, block) == 6152);
static_assert(sizeof(LENSINFO_QVD16_3) == 16 && offsetof(LENSINFO_QVD16_3, block) == 4);
static_assert(sizeof(LENSINFO_QVD17_3) == 8 && offsetof(LENSINFO_QVD17_3, block) == 4);
static_assert(offsetof(LENSHEADER, block2) == 1024 && offsetof(LENSHEADER, word) == 6144);
static_assert(sizeof(LENSFIELDS::kind24) == 168);

namespace zeb {
namespace {

using ColorSystem::ColorContext;

// Versions are compared for equality only, so a form carries just the kinds listed under its own
// version. Kind 1 saved as k15 keeps its kind and header, but its block stays empty.
enum Version { k12, k14, k15, k16_3, k17_3 };
enum Content { kBytes, kColors };

// A stretch of a kind's block.
struct Piece {
  Version version;
  uint32_t kind;
  size_t inRecord;
  size_t inBlock;
  // Counted in the block, not in the record: a colour takes 12 bytes here, so 72 means six
  // colours.
  size_t storedSize;
  Content content = kBytes;
};

#define AT(field) offsetof(LENSFIELDS, field)
// A kind may need several pieces, as kind 4 does for its colours and the words behind them. Kind
// 24 is the only one under two versions: k14 holds its first 164 bytes at most, k15 all 168. A
// kind without a piece, such as 12, is stored without its fields.
constexpr Piece kPieces[] = {
    {k12, 1, AT(kind1), 0, 12},
    {k12, 2, AT(kind2), 0, 96},
    {k12, 3, AT(kind3), 0, 10340},
    {k12, 4, AT(kind4.colors), 0, 72, kColors},
    {k12, 4, AT(kind4.words), 72, 16},
    {k12, 5, AT(kind5), 0, 24},
    {k12, 6, AT(kind6), 0, 160},
    {k12, 7, AT(kind7), 0, 4},
    {k12, 8, AT(kind8), 0, 4},
    {k12, 9, AT(kind9), 0, 28},
    {k12, 10, AT(kind10.colors), 0, 24, kColors},
    {k12, 10, AT(kind10.words), 24, 12},
    {k12, 11, AT(kind11), 0, 148},
    {k12, 14, AT(kind14.words), 0, 16},
    {k12, 14, AT(kind14.color), 16, 12, kColors},
    {k12, 15, AT(kind15), 0, 8},
    {k12, 16, AT(kind16), 0, 8},
    {k12, 17, AT(kind17), 0, 16},
    {k12, 18, AT(kind18), 0, 4},
    {k12, 19, AT(kind19), 0, 8},
    {k12, 20, AT(kind20), 0, 12},
    {k12, 21, AT(kind21), 0, 4},
    {k12, 22, AT(kind22), 0, 4},
    {k12, 23, AT(kind23), 0, 4},
    {k14, 24, AT(kind24.words), 0, 28},
    {k14, 24, AT(kind24.values), 32, 132},  // Up to the middle of `lastValue`.
    {k14, 25, AT(kind25), 0, 48},
    {k14, 26, AT(kind26), 0, 20},
    {k14, 27, AT(kind27), 0, 1460},
    {k15, 24, AT(kind24), 0, 168},
    {k15, 28, AT(kind28), 0, 8},
    {k16_3, 29, AT(kind29), 0, 12},
    {k17_3, 30, AT(kind30), 0, 4},
};
#undef AT

size_t colorCount(const Piece& piece) { return piece.storedSize / sizeof(CLR_COLORSPEC_125X); }

void savePiece(const Piece& piece, const LENSFIELDS& lens, uint8_t* block, const ColorContext& context) {
  const uint8_t* field = reinterpret_cast<const uint8_t*>(&lens) + piece.inRecord;
  if (piece.content == kBytes) {
    std::copy_n(field, piece.storedSize, block + piece.inBlock);
    return;
  }
  for (size_t i = 0; i < colorCount(piece); ++i) {
    // The two sides advance by different steps, a whole CLR_COLORSPEC in the record and 12 bytes
    // in the block. The copy by memcpy asks no alignment of the block.
    const CLR_COLORSPEC_125X stored = storedForm(reinterpret_cast<const CLR_COLORSPEC*>(field)[i], context);
    std::memcpy(block + piece.inBlock + i * sizeof stored, &stored, sizeof stored);
  }
}

void loadPiece(const Piece& piece, LENSFIELDS& lens, const uint8_t* block) {
  uint8_t* field = reinterpret_cast<uint8_t*>(&lens) + piece.inRecord;
  if (piece.content == kBytes) {
    std::copy_n(block + piece.inBlock, piece.storedSize, field);
    return;
  }
  for (size_t i = 0; i < colorCount(piece); ++i) {
    CLR_COLORSPEC_125X stored;
    std::memcpy(&stored, block + piece.inBlock + i * sizeof stored, sizeof stored);
    reinterpret_cast<CLR_COLORSPEC*>(field)[i] = stored;
  }
}

template <class Form>
concept HasHeader = requires(Form form) {
  form.header;
};

template <class Form>
void save(const LENSINFO& lens, Version version, Form& form, const ColorContext& context) {
  // Also resets the header and block, so bytes that no piece covers do not keep what the form held
  // before.
  form = {.kind = lens.kind};
  if constexpr (HasHeader<Form>) form.header = lens.header;
  for (const Piece& piece : kPieces) {
    if (piece.version == version && piece.kind == lens.kind) savePiece(piece, lens, form.block, context);
  }
}

template <class Form>
LENSINFO& load(LENSINFO& lens, Version version, const Form& form) {
  // Must come before the pieces, which may fill only part of the record: after a k14 load, the
  // second half of kind 24's lastValue is still as cleared.
  lens.Clear();
  lens.kind = form.kind;
  if constexpr (HasHeader<Form>) lens.header = form.header;
  for (const Piece& piece : kPieces) {
    if (piece.version == version && piece.kind == lens.kind) loadPiece(piece, lens, form.block);
  }
  return lens;
}

Tessaro::Style* copyOf(const Tessaro::Style* style) {
  return style ? Tessaro::Style::CreateFlattenedStyle(*style) : nullptr;
}

}  // namespace
}  // namespace zeb

using namespace zeb;

LENSINFO::LENSINFO() : LENSFIELDS() {}
LENSINFO::LENSINFO(const LENSINFO& other) noexcept : LENSFIELDS(other), style(copyOf(other.style)) {}
LENSINFO::~LENSINFO() { delete style; }

LENSINFO& LENSINFO::operator=(const LENSINFO& other) noexcept {
  // Copied before anything is deleted, since in a self-assignment the source is the very style
  // about to go. A different record without a style, or whose style could not be copied, leaves
  // this one with none.
  Tessaro::Style* const copy = copyOf(other.style);
  // Assigned to itself, a record must not lose its style for want of a copy.
  if (copy || this != &other) delete std::exchange(style, copy);
  LENSFIELDS::operator=(other);
  return *this;
}

void LENSINFO::Clear() { *this = LENSINFO(); }

// The version and the form's type must match, because nothing compares a piece with the size of
// the block. Kind 3 of k12 fills all 10340 bytes of this one.
LENSINFO& LENSINFO::operator=(const LENSINFO_QVD12& form) { return load(*this, k12, form); }
LENSINFO& LENSINFO::operator=(const LENSINFO_QVD14& form) { return load(*this, k14, form); }
LENSINFO& LENSINFO::operator=(const LENSINFO_QVD15& form) { return load(*this, k15, form); }
LENSINFO& LENSINFO::operator=(const LENSINFO_QVD16_3& form) { return load(*this, k16_3, form); }
LENSINFO& LENSINFO::operator=(const LENSINFO_QVD17_3& form) { return load(*this, k17_3, form); }

// The colour pieces all belong to k12, so in the other forms the context converts nothing.
void LENSINFO::SaveIn(LENSINFO_QVD12& form, const ColorContext& context) const { save(*this, k12, form, context); }
void LENSINFO::SaveIn(LENSINFO_QVD14& form, const ColorContext& context) const { save(*this, k14, form, context); }
void LENSINFO::SaveIn(LENSINFO_QVD15& form, const ColorContext& context) const { save(*this, k15, form, context); }
void LENSINFO::SaveIn(LENSINFO_QVD16_3& form, const ColorContext& context) const { save(*this, k16_3, form, context); }
void LENSINFO::SaveIn(LENSINFO_QVD17_3& form, const ColorContext& context) const { save(*this, k17_3, form, context); }

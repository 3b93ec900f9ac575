/*
 * Checks how a LENSINFO is saved to and loaded from five older binary forms, and how it is copied
 * and cleared. The blocksOf functions state which bytes belong to which kind, and checkForm runs
 * kinds 0 to 31 against them in both directions. The input is a lens filled with noise, so a byte
 * that is lost or left behind shows up in a comparison or in a count of nonzero bytes.
 */
#include <gtest/gtest.h>
#include <zebimg/lens.h>

#include <cstring>
#include <map>
#include <random>

#include "tests/support/duotones.h"

namespace test {
namespace {

using Blocks = std::map<uint32_t, Bytes>;

template <class Field>
Bytes stored(const Field& field) {
  return bytesAt(&field, sizeof field);
}

// Overload resolution prefers this plain function to the template for colours. It spells out
// twelve bytes, with zeros in the two words after the model.
Bytes stored(const CLR_COLORSPEC& color) {
  return littleEndian(2, {color.model, 0, 0, color.components[0], color.components[1], color.components[2]});
}

Bytes packed(const auto&... fields) { return (stored(fields) + ...); }

Bytes headerOf(const LENSINFO& lens) { return packed(lens.header.block1, lens.header.block2, lens.header.word); }

// The fixed seed makes repeated calls return equal lenses, which the copy test relies on. The
// filled bytes lie between 1 and 100, never 0, before the colours are replaced by RGB48 ones.
LENSINFO noisyLens() {
  LENSINFO lens;
  std::mt19937 random(1);
  auto* bytes = reinterpret_cast<uint8_t*>(static_cast<LENSFIELDS*>(&lens));
  std::generate_n(bytes, sizeof(LENSFIELDS), [&] { return 1 + random() % 100; });
  const auto anyColor = [&] { return CLR_COLORSPEC{CLR_RGB48, {uint16_t(random()), uint16_t(random()), 7}}; };
  std::ranges::generate(lens.kind4.colors, anyColor);
  std::ranges::generate(lens.kind10.colors, anyColor);
  lens.kind14.color = anyColor();
  return lens;
}

Blocks blocksOf12(const LENSINFO& l) {
  const CLR_COLORSPEC* six = l.kind4.colors;
  return {{1, packed(l.kind1.value, l.kind1.word)},
          {2, packed(l.kind2)},
          {3, packed(l.kind3)},
          {4, packed(six[0], six[1], six[2], six[3], six[4], six[5], l.kind4.words)},
          {5, packed(l.kind5.bytes, l.kind5.value)},
          {6, packed(l.kind6)},
          {7, packed(l.kind7)},
          {8, packed(l.kind8)},
          {9, packed(l.kind9)},
          {10, packed(l.kind10.colors[0], l.kind10.colors[1], l.kind10.words)},
          {11, packed(l.kind11.bytes, l.kind11.word)},
          {14, packed(l.kind14.words, l.kind14.color)},
          {15, packed(l.kind15)},
          {16, packed(l.kind16)},
          {17, packed(l.kind17)},
          {18, packed(l.kind18)},
          {19, packed(l.kind19)},
          {20, packed(l.kind20.value, l.kind20.word)},
          {21, packed(l.kind21)},
          {22, packed(l.kind22)},
          {23, packed(l.kind23)}};
}

Blocks blocksOf14(const LENSINFO& l) {
  const auto& k = l.kind24;
  // This form has a zero where the next one stores addedWord, and it holds lastValue in 32 bits. A
  // lens loaded from it must therefore end up with addedWord at zero.
  return {{24, packed(k.words, uint32_t{0}, k.values, k.moreWords, k.bytes, uint32_t(k.lastValue))},
          {25, packed(l.kind25)},
          {26, packed(l.kind26.bytes, l.kind26.word)},
          {27, packed(l.kind27)}};
}

Blocks blocksOf15(const LENSINFO& l) {
  const auto& k = l.kind24;
  return {{24, packed(k.words, k.addedWord, k.values, k.moreWords, k.bytes, k.lastValue)}, {28, packed(l.kind28)}};
}

Blocks blocksOf16(const LENSINFO& l) { return {{29, packed(l.kind29.value, l.kind29.word)}}; }
Blocks blocksOf17(const LENSINFO& l) { return {{30, packed(l.kind30)}}; }

// Every field, each once.
Bytes everythingIn(const LENSINFO& lens) {
  // Kind 24 is in two of the maps, and merge keeps the entry already present. Starting from
  // blocksOf15 keeps the variant that includes addedWord and the uncut lastValue.
  Blocks blocks = blocksOf15(lens);
  for (const auto blocksOf : {blocksOf12, blocksOf14, blocksOf16, blocksOf17}) blocks.merge(blocksOf(lens));
  Bytes bytes = packed(lens.kind) + headerOf(lens);
  for (const auto& [kind, block] : blocks) bytes = std::move(bytes) + block;
  return bytes;
}

size_t nonZerosIn(const Bytes& bytes) { return bytes.size() - std::ranges::count(bytes, 0); }

template <class Form>
void checkForm(size_t size, bool hasHeader, Blocks (*blocksOf)(const LENSINFO&)) {
  const auto contentsFor = [&](const LENSINFO& lens) {
    // For a kind the form does not know, the map's operator[] yields an empty block. Kinds 0, 12,
    // 13 and 31 are in none of the forms, so they take this path each time.
    return packed(lens.kind) + (hasHeader ? headerOf(lens) : Bytes()) + blocksOf(lens)[lens.kind];
  };
  LENSINFO lens = noisyLens();
  for (lens.kind = 0; lens.kind <= 31; ++lens.kind) {
    SCOPED_TRACE(testing::Message() << size << " bytes, kind " << lens.kind);
    const Bytes contents = contentsFor(lens);
    Form form;
    // The filler exposes a byte that SaveIn fails to write, since everything after the contents is
    // expected to be zero.
    std::memset(&form, 0xEE, sizeof form);
    lens.SaveIn(form, kContext);
    EXPECT_EQ(stored(form), patched(Bytes(size), 0, contents));

    // Whatever follows the block is not taken, and nothing of the target's own is left.
    std::memcpy(&form, patched(Bytes(size, 0xEE), 0, contents).data(), sizeof form);
    LENSINFO loaded = lens;
    loaded.style = new Tessaro::Style;
    loaded = form;
    EXPECT_EQ(contentsFor(loaded), contents);
    // Equal contents prove that the block arrived; an equal count of nonzero bytes over all fields
    // proves that the noise loaded started with is gone from the others.
    EXPECT_EQ(nonZerosIn(everythingIn(loaded)), nonZerosIn(contents));
    EXPECT_EQ(loaded.style, nullptr);
  }
}

TEST(Lens, OlderFormsCarryTheBlockOfItsKindIfTheyKnowIt) {
  checkForm<LENSINFO_QVD12>(16492, true, blocksOf12);
  checkForm<LENSINFO_QVD14>(7616, true, blocksOf14);
  checkForm<LENSINFO_QVD15>(6320, true, blocksOf15);
  checkForm<LENSINFO_QVD16_3>(16, false, blocksOf16);
  checkForm<LENSINFO_QVD17_3>(8, false, blocksOf17);
}

TEST(Lens, IsCopiedWithAFlattenedStyleOfItsOwn) {
  using Tessaro::Style;
  LENSINFO source = noisyLens(), target;
  EXPECT_EQ(nonZerosIn(everythingIn(target)), 0u);
  const auto parent = std::make_shared<Style>(Style{{{L"fill", L"red"}, {L"width", L"1"}}});
  // The child's width of 2 hides the parent's 1, so a flattened copy holds red and 2 and needs no
  // parent.
  source.style = new Style{{{L"width", L"2"}}, parent};
  target.style = new Style{{{L"old", L""}}};

  LENSINFO constructed(source), &itself = source;
  // The target copies before the self-assignment, while the source's style still has its parent.
  // The self-assignment must then flatten the source too, as the loop expects.
  target = source;
  source = itself;
  for (LENSINFO* copy : {&source, &constructed, &target}) {
    EXPECT_EQ(everythingIn(*copy), everythingIn(noisyLens()));
    EXPECT_EQ(copy->style->properties, (decltype(Style::properties){{L"fill", L"red"}, {L"width", L"2"}}));
    EXPECT_EQ(copy->style->parent, nullptr);
    // The source is cleared first, so a style shared with the copies would already be gone when
    // their turn comes.
    copy->Clear();
    EXPECT_EQ(nonZerosIn(everythingIn(*copy)), 0u);
    EXPECT_EQ(copy->style, nullptr);
  }
}

}  // namespace
}  // namespace test

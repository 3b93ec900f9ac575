/*
 * Turns each catalog entry's image types and alpha handling into short phrases and prints them as
 * a table. typesInWords() describes the 8-bit and the 16-bit types separately through partOf(),
 * then adds one-bit and joins the parts. The order of words comes from the tables of names, not
 * from the entry's own list.
 */
#include "examples/gallery/columns.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <span>
#include <vector>

namespace gallery {
namespace {

struct Named {
  R_IMG_ENUM type;
  const char* name;
};

constexpr Named kBytes[] = {{R_IMG_RGB, "RGB"}, {R_IMG_CMYK, "CMYK"}, {R_IMG_GRAY, "grey"},
                            {R_IMG_LAB, "Lab"}, {R_IMG_MASK, "mask"}, {R_IMG_PALETTED, "paletted"}};
constexpr Named kWords[] = {{R_IMG_RGB48, "16-bit RGB"}, {R_IMG_GRAY16, "16-bit grey"}};

// The names of those of `named` that are in `types`, or `all` for every one of them. One short is "all but" that one.
std::vector<std::string> partOf(const catalog::Types& types, std::span<const Named> named, const std::string& all) {
  std::vector<std::string> present, missing;
  // Sorts each name into one of two lists. With only paletted missing, the bytes become "8-bit but
  // paletted".
  for (const auto& [type, name] : named) (std::ranges::count(types, type) ? present : missing).emplace_back(name);
  if (missing.empty()) return {all};
  // The size test spares the pair of 16-bit types, where naming the one present is shorter than
  // naming the one absent.
  if (missing.size() == 1 && named.size() > 2) return {all + " but " + missing.front()};
  return present;
}

}  // namespace

std::string typesInWords(const catalog::Types& types) {
  std::vector<std::string> parts = partOf(types, kBytes, "8-bit");
  std::ranges::copy(partOf(types, kWords, "16-bit"), std::back_inserter(parts));
  if (std::ranges::count(types, R_IMG_BW)) {
    // Holds only when both groups came back whole, since a partial group yields other words.
    if (parts == std::vector<std::string>{"8-bit", "16-bit"}) return "all";
    parts.emplace_back("one-bit");
  }
  std::string words;
  for (const std::string& part : parts) words += (words.empty() ? "" : ", ") + part;
  return words;
}

std::string alphaInWords(catalog::Alpha alpha) {
  switch (alpha) {
    case catalog::Alpha::kProcessed: return "yes";
    case catalog::Alpha::kLeftAlone: return "kept";
    // Leaves the switch for the "no" below, which also gives the function a result after its last
    // case.
    case catalog::Alpha::kFails: break;
  }
  return "no";
}

void printColumns() {
  for (const catalog::Entry* entry : catalog::entries()) {
    std::printf("%s\t%s\t%s\n", entry->name.c_str(), typesInWords(entry->types).c_str(),
                alphaInWords(entry->alpha).c_str());
  }
}

}  // namespace gallery

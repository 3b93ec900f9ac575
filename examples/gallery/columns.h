// What docs/effects.md says of each effect's image types and alpha, made from the catalog so that the two agree.
#pragma once

#include <string>

#include "examples/catalog/catalog.h"

namespace gallery {

/// The image types in the words of the documentation: "8-bit", "8-bit but paletted", "RGB, CMYK, 16-bit" and so on.
std::string typesInWords(const catalog::Types& types);

/// What happens when both images have alpha: "yes", "kept" or "no".
std::string alphaInWords(catalog::Alpha alpha);

/// Prints a line for each entry: its name, its image types and its alpha, apart by tabs.
void printColumns();

}  // namespace gallery

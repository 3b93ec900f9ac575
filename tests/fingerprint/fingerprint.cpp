// Prints a digest of what each catalog entry makes of a few pictures, one line a case, so that two builds can be
// compared: a change that should keep every byte must print the same lines.
// Usage: fingerprint [filter]   (entries whose name contains the filter)

#include <cstdio>
#include <string>

#include "tests/support/picture.h"

namespace {

using namespace test;
using namespace catalog;

// Three tiles by three, cut short on two sides, with edges, slopes and grain.
constexpr int kWidth = 600;
constexpr int kHeight = 530;

Picture subject(unsigned type) {
  const Picture grain = noise(type, kWidth, kHeight, 7);
  if (type == R_IMG_BW) return grain;
  const int scale = type == R_IMG_RGB48 || type == R_IMG_GRAY16 ? 257 : 1;
  return computedLike(grain, [&](int x, int y, int plane) {
    const int shape = (x / 29 + y / 19 + plane) % 3 * 60 + (x + 2 * y * plane) % 72;
    return shape * scale + grain.at(x, y, plane) / 4;
  });
}

Picture patchyAlpha() {
  return computed(R_IMG_MASK, kWidth - 40, kHeight - 30,
                  [](int u, int v, int) { return std::clamp((u * 5 + v * 3) % 420 - 80, 0, 255); });
}

uint64_t digestOf(const Picture& picture, uint64_t digest) {
  for (const int sample : picture.samples) digest = (digest ^ static_cast<uint32_t>(sample)) * 0x100000001b3;
  return digest;
}

enum Variant { kApart, kWithAlpha, kInPlace };

void print(const Entry& entry, unsigned type, Variant variant) {
  const Picture picture = subject(type);
  const bool withAlpha = variant == kWithAlpha;
  const ImageHandle source = withAlpha ? imageOf(picture, patchyAlpha(), 13, 9) : imageOf(picture);
  const ImageHandle separate = variant == kInPlace         ? nullptr
                               : entry.has(kMakesPaletted) ? owned(destinationFor(entry, source.get()))
                               : withAlpha                 ? imageOf(picture, patchyAlpha(), 21, 4)
                                                           : imageOf(picture);
  _RIMAGE* destination = separate ? separate.get() : source.get();

  int result = 1000;  // The Prep refused.
  Call call(source.get());
  if (const Effect effect{entry.prepare(call)}) {
    EFFECT_DATA run = wholeRun(source.get(), destination);
    result = IMGDoImageEx(&run, effect.get(), nullptr);
  }
  const uint64_t digest = digestOf(alphaOf(destination), digestOf(pictureOf(destination), 0xcbf29ce484222325));
  static constexpr const char* kVariants[] = {"apart", "alpha", "in-place"};
  std::printf("%-28s type %2u %-8s %6d %016llx\n", entry.name.c_str(), type, kVariants[variant], result,
              static_cast<unsigned long long>(digest));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string filter = argc > 1 ? argv[1] : "";
  for (const Entry* entry : entries()) {
    if (entry->name.find(filter) == std::string::npos) continue;
    for (const unsigned type : entry->types) {
      for (const Variant variant : {kApart, kWithAlpha, kInPlace}) print(*entry, type, variant);
    }
  }
}

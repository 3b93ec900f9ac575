/*
 * Scores pixels against a reference colour and repaints those that score above 0.
 * IMGReplaceColorsReference prepares the reference, whose tolerance then decides how
 * IMGReplaceColorsMatch compares: by equal bytes at 0, otherwise by distance in hue.
 * IMGReplaceColorsBlock scores a whole row into a buffer and then paints one fixed colour through
 * it. recolorBlock needs no buffer: it weighs each pixel by hue as it goes and shifts its colour,
 * so it varies with the pixel it replaces.
 */
#include "tone/color_match.h"

#include <zebplatform/support/vector_paths.h>

#include <cstdlib>

#include "tone/level_steps.h"

namespace zeb {
namespace {

constexpr int kHalfCircle = 16384;
constexpr int kExactWeight = 256, kEdgeWeight = 64;

// Reads the first three bytes whatever the type, so the outcome is used only where pixels are
// matched by hue or recoloured.
Hls hlsOfPixel(const PixelBytes& pixel) { return hlsOf<uint8_t>({pixel[0], pixel[1], pixel[2]}); }

// The tolerance must not be 0, since it is the divisor of the weight; IMGReplaceColorsMatch sends
// that case to matchExactly.
int hueWeight(const Hls& color, const IMGREPLACEREF& reference) {
  const int difference = std::abs(color.hue - reference.color.hue);
  // Hue is a circle, so the shorter way round counts: hues on either side of its wrap are close.
  const int steps = std::min(difference, IMG_HUE_CIRCLE - difference);
  const int distance = quotient<uint8_t>(steps * (kHalfCircle / kSextant), 3);
  // Falls in a straight line from 256 at the same hue to 64 at the edge. With a tolerance of 1000,
  // a distance of 500 loses 96 and weighs 160. Beyond the edge the value means nothing, and the
  // return replaces it with 0.
  const int weight = kExactWeight - quotient<uint8_t>(distance * (kExactWeight - kEdgeWeight), reference.tolerance);
  const int leastSaturation = reference.skipsNeutrals ? 1 : 0;
  return ((distance > reference.tolerance) | (color.saturation < leastSaturation)) ? 0 : weight;
}

ZEB_HOT_LOOP void matchByHue(std::span<uint8_t> weights, const uint8_t* row, const IMGREPLACEREF reference) {
  const int width = static_cast<int>(weights.size());
  for (int x = 0; x < width; x += kBatchSize) {
    const PixelBatch<uint8_t, 3> batch(row + 3 * x, std::min(kBatchSize, width - x));
    uint8_t* out = &weights[x];
    for (int i = 0, count = batch.size(); i < count; ++i) {
      // An equal hue weighs 256, which the cast alone would turn into 0, no match at all.
      out[i] = static_cast<uint8_t>(std::min(hueWeight(hlsOf<uint8_t>(batch[i]), reference), 255));
    }
  }
}

template <int Planes>
ZEB_HOT_LOOP void matchExactly(std::span<uint8_t> weights, const uint8_t* row, const PixelBytes wanted) {
  for (size_t x = 0; x < weights.size(); ++x) {
    // Gathers the differing bits of all planes, so it stays 0 only if every byte is equal.
    uint8_t difference = 0;
    for (int plane = 0; plane < Planes; ++plane) difference |= row[x * Planes + plane] ^ wanted[plane];
    weights[x] = difference == 0 ? 255 : 0;
  }
}

// CMYK counts as neutral with any amount of black, and Lab where a and b hold 128, their zero
// point. Types not listed are neutral throughout.
bool isNeutral(const PixelBytes& pixel, unsigned type) {
  switch (type) {
    case R_IMG_RGB: return pixel[0] == pixel[1] && pixel[1] == pixel[2];
    case R_IMG_CMYK: return pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 0;
    case R_IMG_LAB: return pixel[1] == 128 && pixel[2] == 128;
    default: return true;
  }
}

template <int Planes>
ZEB_HOT_LOOP void paintMatches(std::span<uint8_t> row, const uint8_t* weights, const PixelBytes target) {
  std::array<int, Planes> paint;
  std::copy_n(target.begin(), Planes, paint.begin());
  mapBatches<uint8_t, Planes>(row, row, [&](auto& batch) {
    // Any weight above 0 paints the full target; the weight's size does not blend.
    for (int i = 0, count = batch.size(); i < count; ++i) batch.set(i, choose(weights[i] != 0, paint, batch[i]));
    // Keeps `weights[i]` in step with the next batch, so batches must come in row order.
    weights += batch.size();
  });
}

using Steps = LevelSteps<IMG_HLS_MAX, 256>;

// `change` is not a colour: its hue replaces the pixel's, while its lightness and saturation are
// steps to apply to the pixel's own.
ZEB_HOT_LOOP void recolorRow(std::span<uint8_t> row, const IMGREPLACEREF reference, const Hls change) {
  mapPixels<uint8_t, 3>(row, row, [=](const Bgr& pixel) {
    const Hls color = hlsOf<uint8_t>(pixel);
    const Hls moved{change.hue, Steps::apply(color.lightness, change.lightness),
                    Steps::apply(color.saturation, change.saturation)};
    // A pixel that does not match gets its own bytes back, not a round trip through HLS that could
    // round them.
    return choose(hueWeight(color, reference) != 0, bgrOf<uint8_t>(moved), pixel);
  });
}

}  // namespace

IMGREPLACEREF IMGReplaceColorsReference(const CLR_COLORSPEC& color, unsigned type, int toleranceSquared,
                                        bool skipsNeutrals) {
  IMGREPLACEREF reference{.type = type, .skipsNeutrals = skipsNeutrals};
  RIPGetPixelFromColorSpec(color, type, reference.bytes.data());
  reference.color = hlsOfPixel(reference.bytes);
  // Rounds to the nearest unit: 10000 becomes 16384, half the circle, and 100 becomes 164. An
  // input of 0 stays 0 and so asks for exact matches.
  reference.tolerance = (toleranceSquared * kHalfCircle + 5000) / 10000;
  return reference;
}

void IMGReplaceColorsMatch(std::span<uint8_t> weights, std::span<const uint8_t> row, const IMGREPLACEREF& reference) {
  // This path reads three bytes a pixel, hence the need for RGB rows with a tolerance.
  if (reference.tolerance != 0) return matchByHue(weights, row.data(), reference);
  // A pixel that equals the reference is neutral exactly when that is.
  if (reference.skipsNeutrals && isNeutral(reference.bytes, reference.type)) {
    std::ranges::fill(weights, 0);
    return;
  }
  withPlanes(RIPGetNumPlanesFromType(reference.type),
             [&]<int Planes>() { matchExactly<Planes>(weights, row.data(), reference.bytes); });
}

void IMGReplaceColorsBlock(const Block& out, const ConstBlock& in, const IMGREPLACEREF& reference,
                           const PixelBytes& target) {
  std::vector<uint8_t> weights(out.rect.width());
  for (int y = out.rect.bottom; y <= out.rect.top; ++y) {
    // The row is scored in full before any of it is painted, which lets `in` and `out` be the same
    // pixels. `in` is read at the rows of `out`, so it must cover them.
    IMGReplaceColorsMatch(weights, in.row(y), reference);
    withPlanes(out.pixelBytes, [&]<int Planes>() { paintMatches<Planes>(out.row(y), weights.data(), target); });
  }
}

void recolorBlock(const Block& pixels, const IMGREPLACEREF& reference, const PixelBytes& target) {
  const Hls from = reference.color, to = hlsOfPixel(target);
  const Hls change{to.hue, Steps::between(from.lightness, to.lightness),
                   Steps::between(from.saturation, to.saturation)};
  for (int y = pixels.rect.bottom; y <= pixels.rect.top; ++y) recolorRow(pixels.row(y), reference, change);
}

}  // namespace zeb

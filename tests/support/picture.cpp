/*
 * Carries pictures between plain arrays of numbers and the library's images, and runs effects on
 * them. `imageOf` packs the samples into padded rows and hands these to the library; `pictureOf`
 * fetches such rows and unpacks them, so a test compares numbers whatever the image's layout. The
 * `applied` functions chain the two around an effect, and `samePixels` judges the outcome.
 */
#include "tests/support/picture.h"

#include <zebplatform/support/block.h>
#include <zebplatform/support/pixels.h>

#include <random>

namespace test {
namespace {

// A picture's pixels in the layout of `RIPGetImageData`.
class Rows {
 public:
  // The stride needs `bits_` and the buffer needs `stride_`, so the members must stay declared in
  // this order. Bits are rounded up to whole bytes before padding: 10 one-bit samples take 2
  // bytes.
  Rows(unsigned type, int width, int height)
      : bits_(type == R_IMG_BW             ? 1
              : zeb::has16BitSamples(type) ? 16
                                           : 8),
        stride_(static_cast<int>(zeb::paddedStride((width * RIPGetTrueNumPlanesFromType(type) * bits_ + 7) / 8))),
        bytes_(size_t(stride_) * height) {}

  int stride() const { return stride_; }
  uint8_t* data() { return bytes_.data(); }

  int get(int i, int y) const {
    const uint8_t* row = &bytes_[size_t(y) * stride_];
    // The leftmost pixel is the highest bit: sample 10 is bit 5 of byte 1.
    if (bits_ == 1) return row[i / 8] >> (7 - i % 8) & 1;
    return bits_ == 8 ? row[i] : reinterpret_cast<const uint16_t*>(row)[i];
  }

  void set(int i, int y, int sample) {
    uint8_t* row = &bytes_[size_t(y) * stride_];
    // Bits are only ever switched on, which relies on the buffer starting as zeros and on each
    // sample being set once.
    if (bits_ == 1) row[i / 8] |= sample << (7 - i % 8);
    if (bits_ == 8) row[i] = static_cast<uint8_t>(sample);
    if (bits_ == 16) reinterpret_cast<uint16_t*>(row)[i] = static_cast<uint16_t>(sample);
  }

 private:
  int bits_;
  int stride_;
  std::vector<uint8_t> bytes_;
};

zeb::PaletteHandle colorfulPalette() {
  zeb::PaletteHandle palette(zeb::require(RIPCreatePalette(RIP_PALETTE_CUSTOM, 256)));
  // The first component is the index itself, so no two entries are alike. Entry 100 is (100, 188,
  // 211).
  for (int i = 0; i < 256; ++i) RIPSetPaletteEntry(palette.get(), i, i, i * 7 % 256, 255 - i * 3 % 256);
  return palette;
}

}  // namespace

Samples Picture::pixel(int x, int y) const {
  const auto first = samples.begin() + (std::ptrdiff_t{y} * width + x) * planes;
  return {first, first + planes};
}

Picture computed(unsigned type, int width, int height, const SampleRule& rule) {
  Picture picture{type, width, height, RIPGetTrueNumPlanesFromType(type), {}};
  picture.samples.reserve(size_t(width) * height * picture.planes);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The rule is called once a sample, in the order `at` expects them in memory. `noise`
      // depends on that order to give the same picture for the same seed.
      for (int plane = 0; plane < picture.planes; ++plane) picture.samples.push_back(rule(x, y, plane));
    }
  }
  return picture;
}

Picture computedLike(const Picture& model, const SampleRule& rule) {
  return computed(model.type, model.width, model.height, rule);
}

Picture flat(unsigned type, int width, int height, const Samples& pixel) {
  return computed(type, width, height, [&](int, int, int plane) { return pixel.at(plane); });
}

Picture row(unsigned type, const Samples& samples) {
  const int planes = RIPGetTrueNumPlanesFromType(type);
  return {type, static_cast<int>(samples.size()) / planes, 1, planes, samples};
}

Picture noise(unsigned type, int width, int height, unsigned seed) {
  std::minstd_rand random(seed);
  const unsigned levels = type == R_IMG_BW ? 2 : zeb::has16BitSamples(type) ? 65536 : 256;
  // The shift drops the generator's low bits and leaves values up to 8,388,607, still far more
  // than the 65536 levels of a 16-bit sample.
  return computed(type, width, height, [&](int, int, int) { return static_cast<int>((random() >> 8) % levels); });
}

ImageHandle imageOf(const Picture& picture, int layout) {
  constexpr int kResolution = 300 * RIP_RESOLUTION_PER_DPI;
  const int width = picture.width, height = picture.height, rowSamples = width * picture.planes;
  Rows rows(picture.type, width, height);
  for (int y = 0; y < height; ++y) {
    for (int i = 0; i < rowSamples; ++i) rows.set(i, y, picture.samples[size_t(y) * rowSamples + i]);
  }
  ImageHandle image = zeb::makeImage(picture.type, width, height, layout, kResolution, kResolution);
  zeb::require(RIPSetImageData(image.get(), 0, 0, width, height, rows.stride(), rows.data(), 0));
  if (picture.type == R_IMG_PALETTED) zeb::attachPalette(image.get(), colorfulPalette());
  return image;
}

ImageHandle imageOf(const Picture& picture, const Picture& alpha, int x, int y, int layout) {
  ImageHandle image = imageOf(picture, layout);
  zeb::attachAlpha(image.get(), imageOf(alpha, layout), x, y);
  return image;
}

ImageHandle freshAfterMarker(unsigned type, int width, int height, int marker) {
  // The marked image must be gone before the new one is made, or its memory could not be used
  // again; hence the `reset` within this statement.
  imageOf(computed(type, width, height, [&](int, int, int) { return marker; })).reset();
  return zeb::makeImage(type, width, height);
}

Picture pictureOf(const _RIMAGE* image) {
  const int width = RIPGetWidth(image), height = RIPGetHeight(image), planes = RIPGetPlanes(image);
  Rows rows(RIPGetImageType(image), width, height);
  zeb::require(RIPGetImageData(image, 0, 0, width, height, rows.data()));
  return computed(RIPGetImageType(image), width, height,
                  [&](int x, int y, int plane) { return rows.get(x * planes + plane, y); });
}

Picture alphaOf(const _RIMAGE* image) { return RIPGetAlpha(image) ? pictureOf(RIPGetAlpha(image)) : Picture{}; }

testing::AssertionResult samePixels(const Picture& actual, const Picture& expected, int tolerance) {
  // The loop below indexes both arrays by the size of one, so the shapes must agree first. The
  // type is not compared.
  if (actual.rect() != expected.rect() || actual.planes != expected.planes) {
    return testing::AssertionFailure() << "the pictures have different shapes";
  }
  size_t count = 0, first = 0;
  for (size_t i = 0; i < actual.samples.size(); ++i) {
    // `count` goes up only for samples beyond the tolerance, and `first` is taken while it is
    // still 0.
    if (std::abs(actual.samples[i] - expected.samples[i]) > tolerance && count++ == 0) first = i;
  }
  if (count == 0) return testing::AssertionSuccess();
  // Undoes the indexing of `at`: with 3 planes and a width of 270, sample 1000 belongs to pixel
  // 333, which is (63, 1), plane 1.
  const size_t pixel = first / actual.planes;
  return testing::AssertionFailure() << count << " samples differ, first at (" << pixel % actual.width << ", "
                                     << pixel / actual.width << ") plane " << first % actual.planes << ": "
                                     << actual.samples[first] << " in place of " << expected.samples[first];
}

int runEffect(IMGMAPPARAMS* effect, _RIMAGE* source, _RIMAGE* destination, IMGPROGRESS* progress) {
  // The effect is gone when this returns, so each run needs a newly prepared one.
  const Effect owned(effect);
  EXPECT_NE(effect, nullptr);
  EFFECT_DATA run = wholeRun(source, destination);
  return IMGDoImageEx(&run, effect, progress);
}

Picture applied(IMGMAPPARAMS* effect, const Picture& source) {
  // Two separate images, so the effect cannot read back its own output; pixels it leaves alone
  // keep the source's values.
  const ImageHandle from = imageOf(source), to = imageOf(source);
  EXPECT_EQ(runEffect(effect, from.get(), to.get()), IMG_OK);
  return pictureOf(to.get());
}

Picture applied(IMG_EFFECT effect, void* params, const Picture& source) {
  const ImageHandle from = imageOf(source), to = imageOf(source);
  EXPECT_EQ(IMGDoEffect(effect, params, from.get(), nullptr, nullptr, to.get(), nullptr, nullptr, nullptr, {}), 1);
  return pictureOf(to.get());
}

}  // namespace test

// Convolution with a small integer kernel, a row at a time and in three flat steps: the weighted sums, their division
// into samples, and the blend of those with the source.
//
// The weights are the caller's and may be of any size, so the sums are taken in the narrowest integer that is sure to
// hold them. Narrow sums are divided in floating point, which vectorises and is exact (see `Scaling`).

#include "filters/convolution.h"

#include <zebplatform/support/vector_paths.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <vector>

#include "engine/padded_rows.h"
#include "engine/routines.h"
#include "engine/tile_group.h"
#include "filters/blend.h"
#include "filters/kernel_params.h"

namespace zeb {
namespace {

// ---- Sums -----------------------------------------------------------------------------------------------------------

// Enough to be worth a trip through the row of sums, and few enough to stay in registers.
constexpr size_t kTapsPerPass = 5;

template <class In, class Sum>
struct Pass {
  std::array<const In*, kTapsPerPass> rows;
  std::array<Sum, kTapsPerPass> weights;
};

template <class In, class Sum>
ZEB_HOT_LOOP void addPass(Sum* __restrict sums, size_t count, const Pass<In, Sum>& given, bool isFirst) {
  const Pass pass = given;
  for (size_t i = 0; i < count; ++i) {
    Sum sum = isFirst ? 0 : sums[i];
    for (size_t tap = 0; tap < kTapsPerPass; ++tap) sum += pass.weights[tap] * static_cast<Sum>(pass.rows[tap][i]);
    sums[i] = sum;
  }
}

// The weighted sums of a block of `In` samples, for the columns of `area`.
template <class In, class Sum>
class WeightedSums {
 public:
  WeightedSums(const ConstBlock& source, const tagRECT& area, const IMGKRNPARAMS& params)
      : rows_(source, area, params.radius),
        taps_(params.kernel),
        planes_(source.pixelBytes / static_cast<int>(sizeof(In))),
        sums_(area.width() * planes_) {}

  // Valid until the next call.
  std::span<const Sum> row(int y) {
    for (size_t first = 0; first < taps_.size(); first += kTapsPerPass) {
      Pass<In, Sum> pass;
      for (size_t i = 0; i < kTapsPerPass; ++i) {
        const KernelTap tap = first + i < taps_.size() ? taps_[first + i] : KernelTap{};
        pass.rows[i] = reinterpret_cast<const In*>(rows_[y + tap.dy]) + tap.dx * planes_;
        pass.weights[i] = static_cast<Sum>(tap.weight);
      }
      addPass(sums_.data(), sums_.size(), pass, first == 0);
    }
    return sums_;
  }

 private:
  PaddedRows rows_;
  std::span<const KernelTap> taps_;
  int planes_;
  std::vector<Sum> sums_;
};

// Calls `work<Sum>()` with a type that holds every weighted sum of values up to `Largest`.
template <int Largest, class Work>
void withSumType(const IMGKRNPARAMS& params, Work&& work) {
  const int64_t reach = params.sumOfMagnitudes * Largest;
  if constexpr (Largest <= INT16_MAX) {
    if (reach <= INT16_MAX) return work.template operator()<int16_t>();
  }
  reach <= INT32_MAX ? work.template operator()<int32_t>() : work.template operator()<int64_t>();
}

// ---- Division -------------------------------------------------------------------------------------------------------

// The type in which sums are divided. From 32 bits on it also holds a sum's product with the kernel's own sum.
template <class Sum>
using Exact = std::conditional_t<sizeof(Sum) == 2, float, std::conditional_t<sizeof(Sum) == 4, double, __int128>>;

template <class Number>
Number quotient(Number dividend, Number divisor, bool roundsDown = false) {
  const Number result = dividend / divisor;
  if constexpr (std::is_floating_point_v<Number>) {
    return roundsDown ? std::floor(result) : std::trunc(result);
  } else {
    return result - (roundsDown && dividend % divisor < 0);
  }
}

// Turns a sum into a sample. A power of two divides like a shift, rounding down; other divisors round toward zero.
//
// In floating point the sum is multiplied by the divisor's reciprocal, which costs a fraction of a division. Unless it
// is exact, the reciprocal is taken a step further from 0 than the true one, so that the product of a multiple of the
// divisor is no less than its whole quotient. Nor does any product reach the next whole number: it exceeds the true
// quotient by a few parts in 2^23 of it, and the true quotient falls short of that number by at least the divisor's
// reciprocal, which is larger while the sum's magnitude stays below 2^21 (in single precision) or 2^50 (in double). The
// sums that take these types are narrower than that.
//
// Single precision holds 16-bit sums, whose quotients are finished in 32-bit integers. An offset so large that the
// result is full or empty whatever the quotient is cut down to one that is still that large.
template <class Sample, class Number>
class Scaling {
  using Whole = std::conditional_t<std::is_same_v<Number, float>, int32_t, Number>;
  static constexpr int64_t kLargestOffset = 1 << 20;

 public:
  Scaling(int64_t divisor, int64_t offset)
      : divisor_(static_cast<Number>(divisor)),
        offset_(wholeOffset(offset * kByteStep<Sample>)),
        roundsDown_(std::has_single_bit(static_cast<uint64_t>(divisor))) {
    if constexpr (std::is_floating_point_v<Number>) {
      reciprocal_ = 1 / divisor_;
      if (!roundsDown_) reciprocal_ = std::nextafter(reciprocal_, 2 * reciprocal_);
    }
  }

  bool onlyClamps() const { return divisor_ == 1 && offset_ == 0; }
  Sample operator()(Number sum) const { return saturate<Sample>(quotientOf(sum) + offset_); }

 private:
  static Whole wholeOffset(int64_t offset) {
    if constexpr (std::is_same_v<Whole, int32_t>) offset = std::clamp(offset, -kLargestOffset, kLargestOffset);
    return static_cast<Whole>(offset);
  }

  Whole quotientOf(Number sum) const {
    if constexpr (std::is_floating_point_v<Number>) {
      const Number result = sum * reciprocal_;
      return static_cast<Whole>(roundsDown_ ? std::floor(result) : std::trunc(result));
    } else {
      return quotient(sum, divisor_, roundsDown_);
    }
  }

  Number divisor_;
  Whole offset_;
  Number reciprocal_{};
  bool roundsDown_;
};

template <class Sample, class Sum>
ZEB_HOT_LOOP void scaleSums(Sample* __restrict out, std::span<const Sum> sums, Scaling<Sample, Exact<Sum>> scaling) {
  if (scaling.onlyClamps()) {
    std::ranges::transform(sums, out, [](Sum sum) { return saturate<Sample>(sum); });
  } else {
    std::ranges::transform(sums, out, scaling);
  }
}

// The same for sums of colour times alpha, which their alpha sums first bring back to the scale of plain sums.
template <class Sample, class Sum>
ZEB_HOT_LOOP void scaleWeightedSums(Sample* __restrict out, std::span<const Sum> sums, const Sum* alphaSums,
                                    Exact<Sum> kernelSum, Scaling<Sample, Exact<Sum>> scaling) {
  for (size_t i = 0; i < sums.size(); ++i) out[i] = scaling(quotient<Exact<Sum>>(sums[i] * kernelSum, alphaSums[i]));
}

// Gives each sample its pixel's alpha sum. One that is not positive becomes 1: that pixel is filled in afterwards.
template <int Planes, class Sum>
ZEB_HOT_LOOP void spreadOverPlanes(Sum* __restrict out, std::span<const Sum> alphaSums) {
  for (size_t x = 0; x < alphaSums.size(); ++x) {
    for (size_t p = 0; p < Planes; ++p) out[x * Planes + p] = alphaSums[x] > 0 ? alphaSums[x] : 1;
  }
}

// ---- Blend ----------------------------------------------------------------------------------------------------------

template <class Sample>
using Doubled = std::conditional_t<sizeof(Sample) == 1, uint16_t, uint32_t>;

// A sample takes a share of what its change has beyond the threshold, rounded toward no change.
struct Blend {
  // Sharpen at a level of exactly a quarter rounds down instead, on byte samples and without a threshold.
  Blend(const IMGKRNPARAMS& params, bool hasByteColors)
      : share(weightOfPercent(params.level)),
        threshold(params.threshold),
        roundsDown(params.shiftsQuarter && hasByteColors && threshold == 0) {}

  int share;
  int threshold;  // In 8-bit levels.
  bool roundsDown;
};

// The blend in the form in which a loop uses it.
template <class Sample>
struct SampleBlend {
  explicit SampleBlend(const Blend& blend)
      : threshold(static_cast<Sample>(blend.threshold * kByteStep<Sample>)),
        share(static_cast<Doubled<Sample>>(blend.share)),
        fallBias(blend.roundsDown ? kFullWeight - 1 : 0) {}

  Sample operator()(Sample from, Sample to) const {
    const Sample gap = to < from ? from - to : to - from;
    const Sample excess = gap > threshold ? gap - threshold : 0;
    const Sample step = static_cast<Doubled<Sample>>(excess * share + (to < from ? fallBias : 0)) / kFullWeight;
    return to < from ? from - step : from + step;
  }

  Sample threshold;
  Doubled<Sample> share, fallBias;
};

template <class Sample>
ZEB_HOT_LOOP void blendWithSource(std::span<Sample> filtered, const Sample* __restrict source, Blend blend) {
  if (blend.share == kFullWeight && blend.threshold == 0) return;
  const SampleBlend<Sample> moved(blend);
  for (size_t i = 0; i < filtered.size(); ++i) filtered[i] = moved(source[i], filtered[i]);
}

// ---- Tile groups ----------------------------------------------------------------------------------------------------

// Sharpen's kernel, nine times the sample less its eight neighbours, is ten times it less the sum of all nine, which
// the sums of three columns give. On bytes that fits 16 bits.
ZEB_HOT_LOOP void sharpenRow(uint8_t* __restrict out, std::ptrdiff_t count, const std::array<const uint8_t*, 3> rows,
                             std::ptrdiff_t planes, int16_t* __restrict columns) {
  const auto [below, middle, above] = rows;
  for (std::ptrdiff_t i = -planes; i < count + planes; ++i) columns[i + planes] = below[i] + middle[i] + above[i];
  for (std::ptrdiff_t i = 0; i < count; ++i) {
    const auto sum = static_cast<int16_t>(columns[i] + columns[i + planes] + columns[i + 2 * planes]);
    out[i] = saturate(static_cast<int16_t>(10 * middle[i] - sum));
  }
}

void sharpenBytes(const TileGroup& group, const IMGKRNPARAMS& params) {
  const tagRECT& area = group.dst.rect;
  const PaddedRows rows(group.src, area, 1);
  const Blend blend(params, true);
  std::vector<int16_t> columns(group.dst.rowBytes() + 2 * group.dst.pixelBytes);
  for (int y = area.bottom; y <= area.top; ++y) {
    const std::span out = group.dst.row(y);
    sharpenRow(out.data(), std::ssize(out), {rows[y - 1], rows[y], rows[y + 1]}, group.dst.pixelBytes, columns.data());
    blendWithSource(out, rows[y], blend);
  }
}

template <class Sample, class Sum>
void convolvePlain(const TileGroup& group, const IMGKRNPARAMS& params) {
  if constexpr (sizeof(Sample) == 1) {
    if (params.isSharpen) return sharpenBytes(group, params);
  }
  const tagRECT& area = group.dst.rect;
  WeightedSums<Sample, Sum> sums(group.src, area, params);
  const Scaling<Sample, Exact<Sum>> scaling(params.divisor, params.offset);
  const Blend blend(params, sizeof(Sample) == 1);
  for (int y = area.bottom; y <= area.top; ++y) {
    const std::span out = samplesOf<Sample>(group.dst.row(y));
    scaleSums(out.data(), sums.row(y), scaling);
    blendWithSource(out, samplesOf<Sample>(group.sourceRow(y)).data(), blend);
  }
}

template <class Sample, int Planes>
ZEB_HOT_LOOP void multiplyByAlpha(Doubled<Sample>* __restrict out, const Sample* colors,
                                  std::span<const uint8_t> alpha) {
  for (size_t x = 0; x < alpha.size(); ++x) {
    for (size_t p = 0; p < Planes; ++p) out[x * Planes + p] = colors[x * Planes + p] * alpha[x];
  }
}

template <class Sample, int Planes>
OwnedBlock timesAlpha(const ConstBlock& colors, const ConstBlock& alpha) {
  OwnedBlock products(colors.rect, 2 * colors.pixelBytes);
  for (int y = colors.rect.bottom; y <= colors.rect.top; ++y) {
    multiplyByAlpha<Sample, Planes>(samplesOf<Doubled<Sample>>(products.row(y)).data(),
                                    samplesOf<Sample>(colors.row(y)).data(), alpha.row(y));
  }
  return products;
}

// Where the alpha sum is not positive there is no weighted mean. Such a pixel keeps its colour if it stays visible, and
// sharpen's kernel sees to it that it does not.
template <int Planes, class Sample, class Sum>
void fillUnweighted(Sample* out, uint8_t* outAlpha, const Sample* source, std::span<const Sum> alphaSums, bool clears) {
  for (size_t x = 0; x < alphaSums.size(); ++x) {
    if (alphaSums[x] > 0) continue;
    if (clears) outAlpha[x] = 0;
    const bool isVisible = outAlpha[x] > 0;
    for (size_t p = 0; p < Planes; ++p) out[x * Planes + p] = isVisible ? source[x * Planes + p] : 0;
  }
}

// Alpha is filtered by the kernel divided by its sum, which is not 0.
template <class Sum>
class FilteredAlpha {
 public:
  FilteredAlpha(const TileGroup& alpha, const IMGKRNPARAMS& params, const Blend& blend)
      : alpha_(alpha), sums_(alpha.src, alpha.dst.rect, params), scaling_(params.kernelSum, 0), blend_(blend) {}

  /// Writes row y, and answers its weighted sums, which are valid until the next call.
  std::span<const Sum> row(int y) {
    const std::span out = alpha_.dst.row(y);
    const std::span weights = sums_.row(y);
    scaleSums(out.data(), weights, scaling_);
    blendWithSource(out, alpha_.sourceRow(y).data(), blend_);
    return weights;
  }

 private:
  const TileGroup& alpha_;
  WeightedSums<uint8_t, Sum> sums_;
  Scaling<uint8_t, Exact<Sum>> scaling_;
  Blend blend_;
};

template <class Sample, int Planes, class Sum>
void convolveWeighted(const TileGroup& group, const TileGroup& alpha, const IMGKRNPARAMS& params) {
  const tagRECT& area = group.dst.rect;
  const OwnedBlock products = timesAlpha<Sample, Planes>(group.src, alpha.src);
  WeightedSums<Doubled<Sample>, Sum> colorSums(products, area, params);
  const Scaling<Sample, Exact<Sum>> colorScaling(params.divisor, params.offset);
  const Blend blend(params, sizeof(Sample) == 1);
  FilteredAlpha<Sum> filteredAlpha(alpha, params, blend);
  std::vector<Sum> sampleWeights(area.width() * Planes);

  for (int y = area.bottom; y <= area.top; ++y) {
    const std::span outAlpha = alpha.dst.row(y);
    const std::span weights = filteredAlpha.row(y);

    const std::span out = samplesOf<Sample>(group.dst.row(y));
    const Sample* source = samplesOf<Sample>(group.sourceRow(y)).data();
    spreadOverPlanes<Planes>(sampleWeights.data(), weights);
    scaleWeightedSums(out.data(), colorSums.row(y), sampleWeights.data(), params.kernelSum, colorScaling);
    blendWithSource(out, source, blend);
    fillUnweighted<Planes>(out.data(), outAlpha.data(), source, weights, params.isSharpen);
  }
}

// A kernel whose sum is not positive is no mean of any kind, so alpha cannot weigh it. A negative sum still divides
// the alpha; a sum of 0 leaves nothing to divide by, and the alpha as it was.
void convolve(const TileGroup& group, const TileGroup& alpha, unsigned type, const IMGKRNPARAMS& params) {
  withPixelType(type, [&]<class Sample, int Planes>() {
    if (alpha.src && params.kernelSum > 0) {
      return withSumType<255 * kFullScale<Sample>>(
          params, [&]<class Sum>() { convolveWeighted<Sample, Planes, Sum>(group, alpha, params); });
    }
    withSumType<kFullScale<Sample>>(params, [&]<class Sum>() { convolvePlain<Sample, Sum>(group, params); });
    if (!alpha.src) return;
    if (params.kernelSum == 0) return copySource(alpha);
    withSumType<255>(params, [&]<class Sum>() {
      FilteredAlpha<Sum> filtered(alpha, params, Blend(params, sizeof(Sample) == 1));
      for (int y = alpha.dst.rect.bottom; y <= alpha.dst.rect.top; ++y) filtered.row(y);
    });
  });
}

// A 16-bit sample takes the change of its 8-bit equivalent, so that one that the filter leaves alone keeps its low
// byte, and the result's 8-bit equivalent is what an 8-bit image would have come to.
void changeBy(const TileGroup& group, const ConstBlock& bytes) {
  for (int y = group.dst.rect.bottom; y <= group.dst.rect.top; ++y) {
    const std::span out = samplesOf<uint16_t>(group.dst.row(y));
    const uint16_t* source = samplesOf<uint16_t>(group.sourceRow(y)).data();
    const uint8_t* to = bytes.row(y).data();
    for (size_t i = 0; i < out.size(); ++i) {
      out[i] = saturate<uint16_t>(source[i] + (to[i] - toByte(source[i])) * kByteStep<uint16_t>);
    }
  }
}

bool convolveLightness(const TileGroup& group, const TileGroup& alpha, const EFFECT_DATA& band,
                       const IMGMAPPARAMS& effect) {
  const OwnedBlock lab(group.src.rect, 3), lightness(group.src.rect, 1), filtered(group.dst.rect, 1);
  if (!convertBlock(band.colorContext, group.src, effect.imageType, lab, R_IMG_LAB)) return false;
  copyPlane(lab, lightness, 0);
  convolve({filtered, lightness}, alpha, R_IMG_GRAY, paramsOf<IMGKRNPARAMS>(effect));
  copyPlane(filtered, lab.part(filtered.rect), 0);
  const unsigned type = effect.imageType;
  if (!has16BitSamples(type)) return convertBlock(band.colorContext, lab, R_IMG_LAB, group.dst, type);

  // Only RGB keeps its lightness option at 16 bits.
  const OwnedBlock bytes(group.dst.rect, 3);
  if (!convertBlock(band.colorContext, lab, R_IMG_LAB, bytes, R_IMG_RGB)) return false;
  changeBy(group, bytes);
  return true;
}

int convolveGroup(const TileGroup& group, const TileGroup& alpha, const EFFECT_DATA& band, IMGPROGRESS* progress,
                  IMGMAPPARAMS& effect) {
  const auto& params = paramsOf<IMGKRNPARAMS>(effect);
  IMGPROGRESSSTEP stepper = IMGProgressStepInit(progress, 1);
  if (!params.lightnessOnly) {
    convolve(group, alpha, effect.imageType, params);
  } else if (!convolveLightness(group, alpha, band, effect)) {
    return IMG_ERR_FAILED;
  }
  return IMGProgressStep(stepper) ? IMG_OK : IMG_CANCELLED;
}

}  // namespace

int convolveWithAlpha(const TileGroup& group, const TileGroup& alpha, const EFFECT_DATA& band, IMGPROGRESS* progress,
                      IMGMAPPARAMS& effect) {
  return convolveGroup(group, alpha, band, progress, effect);
}

}  // namespace zeb

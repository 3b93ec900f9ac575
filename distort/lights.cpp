// The four kinds of light.
//
// But for the ambient one, a light works out for a row how strongly it falls on each pixel, lets the relief shade
// that, and adds the source's samples times strength times its colour. Distances are carried from pixel to pixel and
// from row to row by addition, and their rounding is part of the result; so they are laid out first, one after the
// other, and the roots and quotients follow in loops that vectorise.

#include "distort/lights.h"

#include <zebplatform/support/pixels.h>
#include <zebplatform/support/vector_paths.h>

#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "distort/light_geometry.h"
#include "engine/routines.h"

namespace zeb {
namespace {

// At this squared distance, on a picture of 450 x 450, a point light has its nominal strength.
constexpr double kNominalDistance2 = 10000;

// How much of a light that arrives along `ray` a pixel with these gradients keeps.
inline double IMGLightingBumpShade(int leftward, int downward, const Vector& ray, int depth) {
  const double flatness = depth >= 0 ? 1.0 / 8 : -1.0 / 8;
  const double nx = leftward * flatness, ny = downward * flatness;
  const double facing = (nx * ray.x + ny * ray.y + ray.z) / std::sqrt(nx * nx + ny * ny + 245 * 245);
  const double rayLength =
      std::max(std::sqrt(ray.x * ray.x + ray.y * ray.y + ray.z * ray.z), std::numeric_limits<double>::epsilon());
  return std::max(1 - (facing / rayLength + 1) * std::abs(depth) / 100, 0.0);
}

// The ray of column j is `ray` with j x `rayStep` added to its x.
ZEB_HOT_LOOP void shadeRow(std::span<double> strengths, const int16_t* leftward, const int16_t* downward, Vector ray,
                           int rayStep, int depth) {
  for (int j = 0; j < static_cast<int>(strengths.size()); ++j) {
    strengths[j] *= IMGLightingBumpShade(leftward[j], downward[j], {ray.x + j * rayStep, ray.y, ray.z}, depth);
  }
}

// How a sample and the strength of the light on it become light.
struct Tint {
  std::array<double, 3> factors;
  double pushToWhite;
  double contrast;
};

// Pixels that `isLit` leaves out do not take the contrast either.
template <int Planes>
ZEB_HOT_LOOP void addLight(uint8_t* __restrict out, const uint8_t* in, std::span<const double> strengths,
                           const uint8_t* isLit, const Tint tint) {
  for (size_t j = 0; j < strengths.size(); ++j) {
    for (int plane = 0; plane < Planes; ++plane) {
      const int sample = in[j * Planes + plane], before = out[j * Planes + plane];
      const double sum = before + ((255 - sample) * tint.pushToWhite + sample) * strengths[j] * tint.factors[plane];
      const double spread = sum + (sum - 128) * tint.contrast;
      const int lit = static_cast<int>(std::min(spread > 0 ? spread : 0, 255.0));
      out[j * Planes + plane] = static_cast<uint8_t>(isLit[j] ? lit : before);
    }
  }
}

// The soft edge of a cone. `strengths` come in as the pixels' distances along its axis.
ZEB_HOT_LOOP void fadeToRim(std::span<double> strengths, uint8_t* __restrict isLit, const double* distances2,
                            const Cone cone, bool isSharp) {
  for (size_t j = 0; j < strengths.size(); ++j) {
    const double cosine = strengths[j] / nonZero(std::sqrt(distances2[j]));
    const double inward = (cosine - cone.cosOuter) / (cone.cosInner - cone.cosOuter);
    isLit[j] = isSharp ? cosine >= cone.cosOuter : inward >= -0.000001;
    strengths[j] = isSharp || inward > 1 ? 1 : inward * (2 - inward);
  }
}

// One light over one tile group.
class Lamp {
 public:
  Lamp(const LIGHTSOURCETYPE& light, const TileGroup& group, const EFFECT_DATA& band, const LIGHTINGBUMPMAP* bumps)
      : light_(light),
        group_(group),
        bumps_(hasRelief() ? bumps : nullptr),
        width_(group.dst.rect.width()),
        scale_(LFXGetScaleFactorOther(nullptr, band.srcBounds.width(), band.srcBounds.height())),
        intensity_(static_cast<double>(light.settings->globalIntensity) * light.intensity / 10000),
        strengths_(width_),
        distances2_(width_),
        isLit_(width_, 1) {
    IMGColorSpecToPlanes(band.colorContext, light.lightColor, color_.data(), group.dst.pixelBytes, ChannelOrder::kBgr);

    const tagRECT &bounds = band.srcBounds, &rect = group.dst.rect;
    const float size = std::sqrt(static_cast<float>(bounds.width()) * static_cast<float>(bounds.height()));
    const int rowFromTop = wholePartOf(size * light.posY) + bounds.height() / 2;
    lightColumn_ = wholePartOf(size * light.posX) + bounds.width() / 2 - (rect.left - bounds.left);
    rowsBelow_ = bounds.top - rect.bottom - rowFromTop - kRowShift;
    height_ = light.height * scale_;
    rowDistance2_ = rowsBelow_ * rowsBelow_ + height_ * height_;
  }

  int shineAmbient(IMGPROGRESS* progress) const {
    std::array<int64_t, 3> factors{};  // With 16 fraction bits.
    for (int plane = 0; plane < 3; ++plane) factors[plane] = wholePartOf(color_[plane] * intensity_ * 255.0);
    const size_t planes = group_.dst.pixelBytes;
    return forEachRow(group_, progress, [&](int y, std::span<uint8_t> out) {
      const std::span<const uint8_t> in = group_.sourceRow(y);
      for (size_t plane = 0; plane < planes; ++plane) {
        for (size_t i = plane; i < out.size(); i += planes) out[i] = saturate(out[i] + (in[i] * factors[plane] >> 16));
      }
    });
  }

  int shineDirectional(IMGPROGRESS* progress) {
    const Tint tint = tintOf(1, boostedIntensity());
    const Vector direction = directionOf(light_);
    return forEachRow(group_, progress, [&](int y, std::span<uint8_t>) {
      std::ranges::fill(strengths_, 1.0);
      shade(y, allColumns(), {direction.x, -direction.y, direction.z}, 0);
      add(y, allColumns(), tint);
    });
  }

  int shinePoint(IMGPROGRESS* progress) {
    const Tint tint = tintOf(scale_ * scale_, intensity_);
    return forEachRow(group_, progress, [&](int y, std::span<uint8_t>) {
      layOutDistances(allColumns());
      std::ranges::fill(strengths_, 1.0);
      shadeFromLamp(y, allColumns());
      for (int j = 0; j < width_; ++j) strengths_[j] = strengths_[j] * kNominalDistance2 / nonZero(distances2_[j]);
      add(y, allColumns(), tint);
      moveUp();
    });
  }

  int shineSpot(IMGPROGRESS* progress) {
    const Tint tint = tintOf(scale_ * scale_, boostedIntensity());
    const Vector axis = directionOf(light_);
    const Cone cone(light_);
    const tagRECT& rect = group_.dst.rect;
    IMGPROGRESSSTEP stepper = IMGProgressStepInit(progress, rect.height());
    double rowDot = axis.y * rowsBelow_ + axis.z * height_;
    bool hasLit = false;
    for (int y = rect.bottom; y <= rect.top; ++y, rowDot -= axis.y, moveUp()) {
      int left = 0, right = 0;
      const int span =
          GetScanLineEndpoints(&left, &right, rowDot, rowDistance2_, axis.x, lightColumn_, cone.cosOuter, width_);
      if (span == IMG_SPAN_NONE) {
        // Only a narrow cone is known not to come back.
        if (hasLit && cone.cosOuter > 0) return IMGProgressStepFinish(stepper) ? IMG_OK : IMG_CANCELLED;
        if (!IMGProgressStep(stepper)) return IMG_CANCELLED;
        continue;
      }
      const Columns columns = span == IMG_SPAN_TEST_EACH ? allColumns() : Columns{left, right - left + 1};
      hasLit = columns.count > 0 && findLitPixels(columns, span, cone, axis.x, rowDot);
      if (hasLit) {
        shadeFromLamp(y, columns);
        for (int j = 0; j < columns.count; ++j) {
          strengths_[j] =
              (bumps_ ? std::abs(strengths_[j]) : strengths_[j]) * (kNominalDistance2 / nonZero(distances2_[j]));
        }
        add(y, columns, tint);
      }
      if (!IMGProgressStep(stepper)) return IMG_CANCELLED;
    }
    return IMG_OK;
  }

 private:
  // A light stands this many rows lower than its position says, which is kept for compatibility.
  static constexpr int kRowShift = 2;

  // A run of the group's columns. The rows of working values start at its first one.
  struct Columns {
    int first;
    int count;
  };

  Columns allColumns() const { return {0, width_}; }
  bool hasRelief() const { return light_.settings->bumpSource != IMG_BUMP_NONE; }

  // Makes up for what the relief takes from a low light.
  double boostedIntensity() const {
    if (!hasRelief()) return intensity_;
    return intensity_ * (std::abs(bumpDepthOf(light_)) / 100.0 * (1 / std::max(directionOf(light_).z, 0.1) - 1) + 1);
  }

  Tint tintOf(double area, double intensity) const {
    const auto factor = [&](int plane) { return color_[plane] / 255.0 * area * intensity; };
    return {{factor(0), factor(1), factor(2)},
            light_.pushToWhite / 100.0,
            hasRelief() ? light_.settings->contrast / 100.0 : 0};
  }

  void moveUp() {
    rowDistance2_ -= 2 * rowsBelow_ - 1;
    --rowsBelow_;
  }

  void layOutDistances(Columns columns) {
    double across = columns.first - lightColumn_, distance2 = across * across + rowDistance2_;
    for (int j = 0; j < columns.count; ++j, distance2 += 2 * across + 1, ++across) distances2_[j] = distance2;
  }

  // Sets the distances, and the strengths to the cone's falloff. Answers whether any pixel lies inside the cone.
  bool findLitPixels(Columns columns, int span, const Cone& cone, double axisX, double rowDot) {
    layOutDistances(columns);
    const std::span strengths = std::span(strengths_).first(columns.count);
    const std::span isLit = std::span(isLit_).first(columns.count);
    const bool isSharp = focusOf(light_) == 100;
    if (isSharp && span == IMG_SPAN_COLUMNS) {
      std::ranges::fill(strengths, 1.0);
      std::ranges::fill(isLit, 1);
      return true;
    }

    double alongAxis = axisX * (columns.first - lightColumn_) + rowDot;
    for (double& strength : strengths) strength = std::exchange(alongAxis, alongAxis + axisX);
    fadeToRim(strengths, isLit.data(), distances2_.data(), cone, isSharp);
    const auto firstLit = std::ranges::find(isLit, 1);
    if (span == IMG_SPAN_COLUMNS) std::fill(std::find(firstLit, isLit.end(), 0), isLit.end(), 0);
    return firstLit != isLit.end();
  }

  void shade(int y, Columns columns, const Vector& firstRay, int rayStep) {
    if (!bumps_) return;
    shadeRow(std::span(strengths_).first(columns.count), bumps_->leftward(y) + columns.first,
             bumps_->downward(y) + columns.first, firstRay, rayStep, bumpDepthOf(light_));
  }

  void shadeFromLamp(int y, Columns columns) {
    shade(y, columns, {static_cast<double>(columns.first - lightColumn_), -rowsBelow_, -height_}, 1);
  }

  void add(int y, Columns columns, const Tint& tint) {
    const int x = group_.dst.rect.left + columns.first;
    (group_.dst.pixelBytes == 3 ? addLight<3> : addLight<1>)(group_.dst.at(x, y), group_.src.at(x, y),
                                                             std::span(strengths_).first(columns.count), isLit_.data(),
                                                             tint);
  }

  const LIGHTSOURCETYPE& light_;
  const TileGroup& group_;
  const LIGHTINGBUMPMAP* const bumps_;
  const int width_;
  const double scale_;
  const double intensity_;
  std::array<uint8_t, 3> color_{};

  int lightColumn_;      // Counted from the group's first.
  double height_;        // In pixels.
  double rowsBelow_;     // Of the current row, from the light's.
  double rowDistance2_;  // The squared distance from the light to the current row.

  std::vector<double> strengths_, distances2_;
  std::vector<uint8_t> isLit_;
};

}  // namespace

int IMGLightingApplyLight(const LIGHTSOURCETYPE& light, const TileGroup& group, const EFFECT_DATA& band,
                          const LIGHTINGBUMPMAP* bumps, IMGPROGRESS* progress) {
  Lamp lamp(light, group, band, bumps);
  switch (light.lightType) {
    case IMG_LIGHT_AMBIENT: return lamp.shineAmbient(progress);
    case IMG_LIGHT_SPOT: return lamp.shineSpot(progress);
    case IMG_LIGHT_POINT: return lamp.shinePoint(progress);
    case IMG_LIGHT_DIRECTIONAL: return lamp.shineDirectional(progress);
    default: return IMG_OK;
  }
}

}  // namespace zeb

/*
 * Lists the sample calls of the distortions, each with a function that prepares the effect and one
 * that previews it as a grid. The helpers feed both from the same numbers, so that the grid shows
 * the distortion that the effect makes. The budget depends mostly on whether the effect samples by
 * point or by area, and it also decides how far the timed picture is shrunk.
 */
#include "examples/catalog/catalog.h"

namespace catalog {
namespace {

constexpr double kPointBudget = 17;
// Also serves as a mark: `distortion` compares with it to tell which rows are timed on a smaller
// picture.
constexpr double kAreaBudget = 250;

// `stateFor(call)` answers the point function's state.
template <class StateFor>
std::function<bool(Call&, HBITMAP)> gridOf(IMGWIREFRAMEPOINTPROC move, StateFor stateFor) {
  // Captures `move` and `stateFor` by value, because the entry keeps this function long after
  // `gridOf` returns.
  return [=](Call& call, HBITMAP bitmap) {
    constexpr int kLines = 25;
    tagRECT bounds = RIPGetImageRect(call.source);
    // The state is made anew for each preview, as a centre depends on the picture's size. It
    // reaches `move` as an untyped pointer, so `stateFor` must answer the very record that `move`
    // expects; the compiler cannot check the pair.
    auto state = stateFor(call);
    return IMGWireframePreview(bitmap, call.source, &bounds, nullptr, nullptr, kLines, kLines, 1,
                               reinterpret_cast<void*>(move), &state) != 0;
  };
}

Entry distortion(std::string name, double budget, std::function<IMGMAPPARAMS*(Call&)> prepare,
                 std::function<bool(Call&, HBITMAP)> wireframe) {
  // The budget is compared exactly, which works because rows pass the constant itself. A budget of
  // 250 halves the sides of the timed picture; 17 or 8 leaves them whole. An area row given some
  // other number would be timed at full size.
  return {.name = std::move(name),
          .prepare = std::move(prepare),
          .alpha = Alpha::kProcessed,
          .budget = budget,
          .benchShrink = budget == kAreaBudget ? 2 : 1,
          .wireframe = std::move(wireframe)};
}

double budgetOf(IMG_SAMPLING sampling) { return sampling == IMG_SAMPLE_BY_AREA ? kAreaBudget : kPointBudget; }

Entry pinch(std::string name, int amount) {
  // The effect and its grid must get the same amount and centre. The halves are whole numbers: a
  // width of 301 puts the centre at 150 in both.
  return distortion(
      std::move(name), kPointBudget, [=](Call& c) { return IMGPinchPrep(c.type, amount, c.width / 2, c.height / 2); },
      gridOf(IMGPinchWireframePoint, [=](Call& c) {
        return PINCHWIREFRAME{amount, c.width / 2, c.height / 2};
      }));
}

// The wireframe turns as sampling by area does, so the angle is reversed for sampling by point.
Entry swirl(std::string name, int angle, IMG_SAMPLING sampling) {
  // Angle 150 by point gives the Prep -150 and the grid 150; angle -150 by area gives both -150.
  const int turn = sampling == IMG_SAMPLE_BY_AREA ? angle : -angle;
  return distortion(
      std::move(name), budgetOf(sampling),
      [=](Call& c) { return IMGSwirlPrep(c.type, turn, c.width / 2, c.height / 2, sampling); },
      gridOf(IMGSwirlWireframePoint, [=](Call& c) {
        return SWIRLWIREFRAME{angle, c.width / 2, c.height / 2};
      }));
}

Entry ripple(std::string name, double budget, RIPPLEWIREFRAME waves, IMG_SAMPLING sampling) {
  return distortion(
      std::move(name), budget,
      [=](Call& c) {
        // The grid's own record supplies the Prep's arguments, so a changed wave reaches both.
        // Sampling is passed apart, as the grid has no use for it here.
        return IMGRipplePrep(c.type, waves.perpendicular, waves.waveForm, waves.period, waves.amplitude,
                             waves.perpendicularAmplitude, waves.angle, sampling);
      },
      gridOf(IMGRippleWireframePoint, [=](Call&) { return waves; }));
}

Entry zigzag(std::string name, double budget, IMG_ZIGZAG_STYLE style, IMG_SAMPLING sampling) {
  // Filled by position, so the values must follow the record's field order.
  const ZIGZAGWIREFRAME waves{5, 15, 15, style, IMG_CENTRE_OF_BOUNDS, IMG_CENTRE_OF_BOUNDS};
  return distortion(
      std::move(name), budget,
      [=](Call& c) {
        return IMGZigzagPrep(c.type, waves.waves, waves.amplitude, waves.damping, style, waves.centreX, waves.centreY,
                             sampling);
      },
      gridOf(IMGZigzagWireframePoint, [=](Call&) { return waves; }));
}

// `quality` is a cylinder's, or the sphere's sampling.
Entry mapObject(std::string name, double budget, IMG_MAP_OBJECT_MODE mode, int percent, int quality) {
  return distortion(
      std::move(name), budget,
      [=](Call& c) {
        // `quality` is passed twice, since one number serves whichever of the two settings the
        // mode uses.
        return IMGMapObjectPrep(c.type, percent, c.width / 2, c.height / 2, mode, IMG_MAP_SPHERE, IMG_MAP_ROWS,
                                IMG_MAP_COLUMNS, quality, quality);
      },
      gridOf(IMGMapObjectWireframePoint, [=](Call&) {
        return MAPOBJECTWIREFRAME{percent, static_cast<uint32_t>(mode)};
      }));
}

}  // namespace

Family distortFamily() {
  const RIPPLEWIREFRAME oneWave{.period = 15, .amplitude = 3, .angle = 20};
  const RIPPLEWIREFRAME twoWaves{
      .perpendicular = 1, .waveForm = IMG_RIPPLE_HARMONIC, .period = 30, .amplitude = 3, .perpendicularAmplitude = 2};
  // A budget of 0, as for the two harmonic waves and the three-line cylinder, sets no limit on
  // time.
  std::vector<Entry> entries{
      pinch("pinch", 70),
      swirl("swirl", 150, IMG_SAMPLE_BY_POINT),
      swirl("swirl_by_area", -150, IMG_SAMPLE_BY_AREA),
      ripple("ripple", kPointBudget, oneWave, IMG_SAMPLE_BY_POINT),
      ripple("ripple_by_area", kAreaBudget, oneWave, IMG_SAMPLE_BY_AREA),
      ripple("ripple_two_harmonic_waves", 0, twoWaves, IMG_SAMPLE_BY_POINT),
      zigzag("zigzag_radial", kPointBudget, IMG_ZIGZAG_RADIAL, IMG_SAMPLE_BY_POINT),
      zigzag("zigzag_diagonal_by_area", kAreaBudget, IMG_ZIGZAG_DIAGONAL, IMG_SAMPLE_BY_AREA),
      zigzag("zigzag_turn_by_area", kAreaBudget, IMG_ZIGZAG_TURN, IMG_SAMPLE_BY_AREA),
      mapObject("sphere", 8, IMG_MAP_SPHERE, 20, IMG_SAMPLE_BY_POINT),
      mapObject("sphere_by_area", kAreaBudget, IMG_MAP_SPHERE, -20, IMG_SAMPLE_BY_AREA),
      mapObject("cylinder_rows", 4, IMG_MAP_ROWS, 70, IMG_CYLINDER_BILINEAR),
      mapObject("cylinder_columns", 4, IMG_MAP_COLUMNS, 70, IMG_CYLINDER_BILINEAR),
      mapObject("cylinder_three_columns", 0, IMG_MAP_COLUMNS, -70, IMG_CYLINDER_THREE_LINES),
  };
  return {"Distortions", entries};
}

}  // namespace catalog

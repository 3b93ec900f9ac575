/*
 * Tests the chain effect, which runs a linked list of other effects over one picture. The Chain
 * fixture owns such a list, fills it with steps whose order can be read from the resulting grey
 * value, and runs it through the public calls. The tests cover order and skipping, steps that need
 * neighbouring pixels, refusal before the first pixel is written, cancelling, and who deletes the
 * nodes.
 */
#include <utility>

#include "tests/support/picture.h"

namespace test {
namespace {

// A host's own chain record.
struct Chain : IMG_MULTIEFFECT_PARAMS {
  Chain() = default;
  // The destructor deletes the nodes, so a memberwise copy would delete them twice.
  // IMGMultiEffectDuplicate makes a list of its own instead.
  Chain(const Chain&) = delete;
  ~Chain() { IMGMultiEffectDeleteAllEffects(this); }

  template <class Record>
  void add(IMG_EFFECT effect, const Record& values) {
    // Record must be the type that belongs to the effect, as the cast is unchecked. Once added,
    // the record goes with the list and is not deleted here.
    auto* record = static_cast<Record*>(IMGCreateEffectParams(effect));
    *record = values;
    ASSERT_TRUE(IMGMultiEffectAddEffect(this, effect, record));
  }

  // Steps that add 25 and double, so that their order shows.
  void addOffset() { add(IMG_EFFECT_BCI, BCIParams{10, 0, 0}); }
  void addDoubling() { add(IMG_EFFECT_BCI, BCIParams{0, 0, 100}); }

  int resultOn(int grey) { return applied(IMG_EFFECT_CHAIN, this, row(R_IMG_GRAY, {grey})).at(0, 0); }

  int run(_RIMAGE* source, _RIMAGE* destination, IMGPROGRESS* progress = nullptr) {
    return runEffect(IMGPrepareEffect(IMG_EFFECT_CHAIN, this, source, nullptr, nullptr, nullptr, nullptr, nullptr, {}),
                     source, destination, progress);
  }
};

TEST(Chain, RunsItsStepsInOrderAgainAndAgain) {
  Chain chain;
  chain.addOffset();
  chain.addDoubling();
  EXPECT_EQ(chain.resultOn(10), 70);
  chain.addOffset();
  // The steps are +25, doubling and +25. All of them turn 10 into 95, skipping one gives 10 * 2 +
  // 25 = 45, and skipping two gives 35. A negative skip counts as 0, and one past the end leaves
  // the picture as it was.
  for (const auto& [skip, result] : {std::pair{-4, 95}, {0, 95}, {1, 45}, {2, 35}, {3, 10}, {INT32_MAX, 10}}) {
    chain.skip = skip;
    EXPECT_EQ(chain.resultOn(10), result) << "skip " << skip;
  }
  chain.skip = 0;
  // The last step now reads the source, 10 + 25 = 35. The image is also the destination, so the
  // earlier steps must not spoil it before that.
  chain.lastFromSource = 1;
  const ImageHandle image = imageOf(row(R_IMG_GRAY, {10}));
  EXPECT_EQ(chain.run(image.get(), image.get()), IMG_OK);
  EXPECT_EQ(pictureOf(image.get()).at(0, 0), 35);
}

TEST(Chain, WithoutStepsCopiesTheSource) {
  const ImageHandle source = imageOf(row(R_IMG_GRAY, {4, 5})), destination = imageOf(row(R_IMG_GRAY, {0, 0}));
  EXPECT_EQ(Chain().run(source.get(), destination.get()), IMG_OK);
  EXPECT_EQ(pictureOf(destination.get()).samples, (Samples{4, 5}));
}

TEST(Chain, TakesEachOfItsNineEffectsAsThatRunsAlone) {
  const Picture picture = noise(R_IMG_RGB, 40, 30);
  const std::pair<IMG_EFFECT, int> sizes[] = {
      {IMG_EFFECT_HSL_EXTENDED, 108},  {IMG_EFFECT_BCI, 12},         {IMG_EFFECT_USER_KERNEL, 112},
      {IMG_EFFECT_JAGGY_DESPECKLE, 8}, {IMG_EFFECT_SMOOTH, 4},       {IMG_EFFECT_SOFTEN, 4},
      {IMG_EFFECT_ADD_NOISE, 56},      {IMG_EFFECT_REMOVE_NOISE, 8}, {IMG_EFFECT_SHARPEN, 12}};
  Chain chain;
  Picture expected = picture;
  for (const auto& [effect, size] : sizes) {
    ASSERT_TRUE(IMGMultiEffectAddEffect(&chain, effect, IMGCreateEffectParams(effect)));
    const MULTIEFFECTNODE* node = IMGMultiEffectGetLastEffect(&chain);
    EXPECT_EQ(node->paramSize, size);
    // Each effect runs alone on the result so far, using the very record held by the node. The
    // noise step can match only if the same record gives the same noise.
    expected = applied(effect, node->paramRecord, expected);
  }
  EXPECT_TRUE(samePixels(applied(IMG_EFFECT_CHAIN, &chain, picture), expected));
}

TEST(Chain, LaterStepsReadInsideTheirImageWhenTheRectanglesDiffer) {
  Chain chain;
  chain.addOffset();
  chain.add(IMG_EFFECT_SOFTEN, SoftenParams{100});
  // The area starts at 30, 30 in the source, but the intermediate picture is 9 by 9 and starts at
  // 0, 0. Softening a flat 75 gives 75, so a pixel read from outside the picture would show as a
  // different value.
  const ImageHandle source = imageOf(flat(R_IMG_GRAY, 60, 60, {50})), destination = zeb::makeImage(R_IMG_GRAY, 9, 9);
  const tagRECT area = tagRECT::at(30, 30, 9, 9);
  EXPECT_EQ(IMGDoEffect(IMG_EFFECT_CHAIN, &chain, source.get(), &area, nullptr, destination.get(), nullptr, nullptr,
                        nullptr, {}),
            1);
  EXPECT_TRUE(samePixels(pictureOf(destination.get()), flat(R_IMG_GRAY, 9, 9, {75})));
}

TEST(Chain, ThatCannotBeFinishedIsNotBegun) {
  const ImageHandle image = imageOf(row(R_IMG_GRAY, {10}));
  for (const bool hasRecord : {true, false}) {
    Chain chain;
    chain.addOffset();
    // Gamma comes with a record but is not an effect a chain can run, while the other case has a
    // valid effect without a record. Either one sits behind a valid step, and the pixel still at
    // 10 shows that this step did not run.
    IMGMultiEffectAddEffect(&chain, hasRecord ? IMG_EFFECT_GAMMA : IMG_EFFECT_BCI,
                            hasRecord ? IMGCreateEffectParams(IMG_EFFECT_GAMMA) : nullptr);
    chain.addOffset();
    EXPECT_EQ(chain.run(image.get(), image.get()), IMG_ERR_UNSUPPORTED);
    EXPECT_EQ(pictureOf(image.get()).at(0, 0), 10);
  }
}

TEST(Chain, IsNotBegunWhenItsLastStepWouldRefuseTheBoundsOrTheAlpha) {
  Chain chain;
  chain.addOffset();
  chain.addOffset();
  chain.add(IMG_EFFECT_SOFTEN, SoftenParams{100});
  const Picture picture = row(R_IMG_GRAY, {10, 20});
  const ImageHandle image = imageOf(picture);
  // The bounds cover one pixel of the two in the area. Softening refuses them as the last step,
  // and by then two offsets would have changed the image in place.
  const tagRECT area = picture.rect(), bounds = tagRECT::at(0, 0, 1, 1);
  EXPECT_EQ(
      IMGDoEffect(IMG_EFFECT_CHAIN, &chain, image.get(), &area, &bounds, image.get(), nullptr, nullptr, nullptr, {}),
      0);
  EXPECT_TRUE(samePixels(pictureOf(image.get()), picture));

  // Only the first step, which has an alpha form, and a last one that reads the source meet alpha on both sides.
  Chain withAlpha;
  withAlpha.add(IMG_EFFECT_JAGGY_DESPECKLE, JaggyDespeckleParams{});
  withAlpha.addOffset();
  withAlpha.addOffset();
  withAlpha.lastFromSource = 1;
  const ImageHandle layer = imageOf(picture, row(R_IMG_MASK, {255, 255}));
  EXPECT_EQ(withAlpha.run(layer.get(), layer.get()), IMG_ERR_UNSUPPORTED);
  EXPECT_TRUE(samePixels(pictureOf(layer.get()), picture));
}

TEST(Chain, CancelledLeavesThePictureOfTheStepThatWasRunning) {
  Chain chain;
  chain.addOffset();
  chain.addDoubling();
  chain.addOffset();
  const ImageHandle source = imageOf(flat(R_IMG_GRAY, 1, 2, {10})), destination = zeb::makeImage(R_IMG_GRAY, 1, 2);
  // Returning false cancels, here at half of the total, which falls within the second of three
  // steps.
  Progress progress(100, [](uint32_t done, uint32_t total) { return 2 * done < total; });
  EXPECT_EQ(chain.run(source.get(), destination.get(), &progress), IMG_CANCELLED);
  // The first row holds (10 + 25) * 2 = 70 from the second step. The second row's 255 is none of
  // the values 10, 35, 70 or 95 that the steps pass through.
  EXPECT_EQ(pictureOf(destination.get()).samples, (Samples{70, 255}));
}

TEST(Chain, ItsListCanBeCopiedAndEdited) {
  Chain chain, copy;
  chain.addOffset();
  chain.addDoubling();
  chain.addOffset();
  chain.skip = 1;
  ASSERT_TRUE(IMGMultiEffectDuplicate(&copy, &chain));
  // Removing the doubling from the original leaves two offsets, of which skip drops one: 10 + 25 =
  // 35. The copy still doubles and has taken over the skip: 10 * 2 + 25 = 45.
  IMGMultiEffectDeleteEffect(&chain, chain.head->next);
  EXPECT_EQ(chain.resultOn(10), 35);
  EXPECT_EQ(copy.resultOn(10), 45);

  IMGMultiEffectDeleteAllEffects(&chain);
  EXPECT_EQ(IMGMultiEffectGetLastEffect(&chain), nullptr);

  // Whoever is given the nodes deletes them, as the leak checker sees.
  auto* record = static_cast<IMG_MULTIEFFECT_PARAMS*>(IMGCreateEffectParams(IMG_EFFECT_CHAIN));
  ASSERT_TRUE(IMGMultiEffectDuplicate(record, &copy));
  IMGDeleteEffectParams(IMG_EFFECT_CHAIN, record);
  const Picture grey = row(R_IMG_GRAY, {10});
  // The prepared effect takes over the nodes, so copy.head is nulled in the same expression to
  // keep the destructor from deleting them again. The copy's skip of 1 is not passed along, hence
  // the full 95.
  EXPECT_EQ(applied(IMGMultiEffectPrep(R_IMG_GRAY, std::exchange(copy.head, nullptr), 0, nullptr, 0, 0), grey).at(0, 0),
            95);
}

}  // namespace
}  // namespace test

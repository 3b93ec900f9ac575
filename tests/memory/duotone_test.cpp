// Duotones and lenses when memory is short. Leaks show when this runs under the address sanitizer.

#include <gtest/gtest.h>
#include <zebimg/lens.h>

#include <optional>

#include "tests/memory/allocator.h"
#include "tests/support/duotones.h"

namespace test {
namespace {

using Operation = std::function<bool(DUOTONEIUI& target)>;

class DuotoneMemory : public testing::Test {
 protected:
  // Fails the first allocation, then the second, and so on. The operation must do all that it does with enough memory,
  // or else answer false and leave the target and the file as they were.
  void sweep(const Operation& operation) const {
    const Bytes fileBefore = file.read();
    const auto stateOf = [&](const DUOTONEIUI& target) { return std::pair(describe(target), file.read()); };
    const auto before = stateOf(*newDuotone());
    const DuotoneHandle unhindered = newDuotone();
    ASSERT_TRUE(operation(*unhindered));
    const auto after = stateOf(*unhindered);
    // An operation that changes nothing would make success look the same as failure.
    ASSERT_NE(after, before);

    // An operation with three allocations meets a failure at index 0, 1 and 2; at 3 it runs
    // undisturbed, which ends the loop.
    for (long index = 0;; ++index) {
      file.write(fileBefore);
      const DuotoneHandle target = newDuotone();
      bool succeeded = false;
      const bool hasFailed = withFailingAllocation(index, [&] { succeeded = operation(*target); });
      // It may succeed although an allocation failed, but it may not answer false without one.
      ASSERT_TRUE(succeeded || hasFailed);
      ASSERT_EQ(stateOf(*target), succeeded ? after : before) << "allocation " << index;
      // A save that gives up must not leave a second file behind.
      ASSERT_EQ(file.filesInFolder(), 1);
      if (!hasFailed) return;
    }
  }

  // Takes over a new duotone's contents without allocating.
  static bool adopt(DUOTONEIUI& target, DUOTONEIUI* made) {
    // The swap leaves the target's old contents in `made`, and the temporary handle then frees
    // them. A null `made` changes nothing and answers false.
    if (made) std::swap(target, *made);
    return DuotoneHandle(made) != nullptr;
  }

  void SetUp() override {
    setHandles(sample->ink[3], {{0, 0}, {50, 90}, {150, 120}, {255, 255}});
    file.write({1, 2, 3});
  }

  const ScratchFile file;
  const DuotoneHandle sample = sampleDuotone();
};

TEST_F(DuotoneMemory, MakingCopyingAndEditing) {
  // The new duotone may look just like the target it replaces, so the count is raised to give the
  // sweep a difference to see.
  sweep([&](DUOTONEIUI& target) { return adopt(target, DUOCreateDuotone(kContext)) && ++target.inkCount; });
  sweep([&](DUOTONEIUI& target) { return adopt(target, DUODuplicateDuotone(sample.get(), kContext)); });
  sweep([&](DUOTONEIUI& target) { return DUOCopyDuotone(&target, sample.get()); });
  sweep([&](DUOTONEIUI& target) { return DUOAddHandle(target.ink, &sample->ink[3].head->next->point); });
  sweep([&](DUOTONEIUI& target) {
    // A moved end point makes the rebuilt line differ from the old one. It goes back to 255
    // whether or not the rebuild worked, so that a failure leaves the description as it was.
    target.ink[0].tail->point.y = 99;
    const int rebuilt = DUOCreateLinePoints(target.ink);
    target.ink[0].tail->point.y = 255;
    return rebuilt;
  });
}

// The order matters: each load reads what the save above it left in the file, as sweep() starts
// from the file's present contents and its last round succeeds.
TEST_F(DuotoneMemory, Files) {
  sweep([&](DUOTONEIUI&) { return DUOSaveDuotoneFile(sample.get(), file.widePath, kContext); });
  sweep([&](DUOTONEIUI& target) { return DUOLoadDuotoneFile(&target, file.widePath); });
  sweep([&](DUOTONEIUI&) { return DUOSaveInkFile(&sample->ink[3], file.widePath, kContext); });
  sweep([&](DUOTONEIUI& target) { return DUOLoadInkFile(target.ink, file.widePath); });
}

TEST_F(DuotoneMemory, Archives) {
  const auto carry = [](const auto& from, auto& to) {
    KvoUtils::MemoryStream stream;
    KvoClr::OutputArchive out(stream);
    if (!from.SaveIn(out)) return false;
    stream.Seek(0);
    KvoClr::InputArchive in(stream);
    return to.LoadFrom(in);
  };
  sweep([&](DUOTONEIUI& target) { return carry(*sample, target); });
  sweep([&](DUOTONEIUI& target) { return carry(sample->ink[3], target.ink[0]); });
}

TEST_F(DuotoneMemory, FlatForms) {
  sweep([&](DUOTONEIUI& target) {
    const std::unique_ptr<XAVDUOTONEARRAY> array(DUOConvertListToArray(sample.get(), 1, kContext));
    return array && adopt(target, DUOConvertArrayToList(array.get(), 1));
  });
  sweep([&](DUOTONEIUI& target) {
    DUOTONEPROP* property = nullptr;
    if (!ConvertDUOTONEIUItoDUOTONEPROP(sample.get(), &property, kContext)) return false;
    const int converted = ConvertDUOTONEPROPtoDUOTONEIUI(property, &target);
    // The property is deleted first, so a failed conversion does not leak it.
    return DeleteDuotoneProperty(property) && converted;
  });
}

TEST(LensMemory, ACopyLacksOnlyItsStyleAndTheOriginalKeepsIt) {
  LENSINFO source;
  source.kind = 7;
  source.style = new Tessaro::Style{{{L"a long enough name", L"and a long enough value"}}};
  const auto properties = source.style->properties;

  bool hasFailed = true;
  for (long index = 0; hasFailed; ++index) {
    LENSINFO assigned, &itself = source;
    // A copy cannot answer false, so a missing style is its only sign of failure. The target
    // starts with a style to show that the old one is not kept then.
    assigned.style = new Tessaro::Style;
    std::optional<LENSINFO> constructed;
    // Assigning to itself must keep the style even when memory runs out.
    withFailingAllocation(index, [&] { source = itself; });
    withFailingAllocation(index, [&] { constructed.emplace(source); });
    // This flag judges the constructed copy too, so both ways of copying must allocate equally
    // often.
    hasFailed = withFailingAllocation(index, [&] { assigned = source; });

    ASSERT_TRUE(source.style && source.style->properties == properties);
    for (const LENSINFO* copy : {&assigned, &*constructed}) {
      EXPECT_EQ(copy->kind, 7u);
      EXPECT_TRUE(hasFailed ? !copy->style : copy->style && copy->style->properties == properties) << index;
    }
  }
}

}  // namespace
}  // namespace test

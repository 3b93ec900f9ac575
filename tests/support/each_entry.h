// Tests that run once for each entry of the catalog.
#pragma once

#include "tests/support/picture.h"

namespace test {

class EachEntry : public testing::TestWithParam<const catalog::Entry*> {
 protected:
  const catalog::Entry& entry = *GetParam();
};

}  // namespace test

#define ZEB_FOR_EACH_ENTRY(Suite)                                                 \
  INSTANTIATE_TEST_SUITE_P(Catalog, Suite, testing::ValuesIn(catalog::entries()), \
                           [](const auto& instance) { return instance.param->name; })

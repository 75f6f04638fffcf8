// Names for the cases of parameterised tests, so that gtest and ctest list each case by what
// it is rather than by its index and its bytes.
#pragma once

#include <string>

#include <gtest/gtest.h>

namespace kelta::testing {

// Names each case after its `name` field (letters, digits and underscores only, as gtest
// asks).
struct CaseName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return info.param.name;
  }
};

} // namespace kelta::testing

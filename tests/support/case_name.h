// CaseName: names each case of a parameterized table by its `name` member, for
// INSTANTIATE_TEST_SUITE_P, so that a failing case is reported by what it is.
#ifndef TORVANE_TESTS_SUPPORT_CASE_NAME_H_
#define TORVANE_TESTS_SUPPORT_CASE_NAME_H_

#include <gtest/gtest.h>

#include <string>

namespace torvane_test {

template <typename T>
std::string CaseName(const testing::TestParamInfo<T>& param_info) {
  return param_info.param.name;
}

}  // namespace torvane_test

#endif  // TORVANE_TESTS_SUPPORT_CASE_NAME_H_

// Test names for tables of cases: each case carries a readable, stable name of its own.
#pragma once

#include <string>

// For INSTANTIATE_TEST_SUITE_P: the case's `name` becomes the test's.
struct CaseName {
    template <typename Info> std::string operator()(const Info& info) const {
        return info.param.name;
    }
};

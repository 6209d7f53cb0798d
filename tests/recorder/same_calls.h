// Compares the calls made on the fake capture control with the rows a test
// expects (capture_calls.h), for EXPECT_TRUE / ASSERT_TRUE.
#pragma once

#include <gtest/gtest.h>

#include "capture_calls.h"

// Whether actual is expected, call for call; if not, both sequences with the
// first call where they part.
inline ::testing::AssertionResult SameCalls(const Calls& actual, const Calls& expected)
{
    size_t first = 0;
    while (first < actual.size() && first < expected.size() && actual[first] == expected[first])
        first++;
    if (first == actual.size() && first == expected.size())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << DescribeMismatch(actual, expected, first);
}

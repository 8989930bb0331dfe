// Included first in every GUI test file (the build adds it): the GUI tests of a folder run in
// one program, so a file's global test environment must come up only when a test of that file
// runs, as it did when each file was a program of its own. The registration each file writes,
// ::testing::AddGlobalTestEnvironment(new X), keeps its form and lands here with the file's name.
#pragma once

#include <gtest/gtest.h>

namespace testing {
// Registers `environment` for the tests of `unitFile` (the test file, as __FILE__ names it there
// and in its tests, also when a unity build compiles several files as one); returns
// `environment`, as AddGlobalTestEnvironment does.
Environment* AddUnitTestEnvironment(const char* unitFile, Environment* environment);
} // namespace testing

#define AddGlobalTestEnvironment(environment) AddUnitTestEnvironment(__FILE__, environment)

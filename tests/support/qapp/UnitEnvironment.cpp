/*
 * Wraps a test file's global environment so that it comes up only when that file has a test to
 * run. Registration hands GoogleTest the wrapper; its SetUp searches the registered tests and
 * remembers the answer, which TearDown follows.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace testing {
Environment* AddUnitTestEnvironment(const char* unitFile, Environment* environment);
}

namespace {

// Sets up and tears down the environment of one test file when, after GoogleTest's filter, a
// test of that file is to run; otherwise does nothing.
class UnitEnvironment : public ::testing::Environment
{
public:
    UnitEnvironment(const char* unitFile, ::testing::Environment* inner) : m_unitFile(unitFile), m_inner(inner) {}

    void SetUp() override
    {
        // Decided here, not in the constructor: registration can happen during static
        // initialisation, before the filter is applied.
        m_active = unitRuns();
        if (m_active)
            m_inner->SetUp();
    }
    void TearDown() override
    {
        if (m_active)
            m_inner->TearDown();
        m_active = false;
    }

private:
    bool unitRuns() const
    {
        const ::testing::UnitTest* unit = ::testing::UnitTest::GetInstance();
        for (int i = 0; i < unit->total_test_suite_count(); ++i) {
            const ::testing::TestSuite* suite = unit->GetTestSuite(i);
            for (int j = 0; j < suite->total_test_count(); ++j) {
                const ::testing::TestInfo* info = suite->GetTestInfo(j);
                // Compares the text, since m_unitFile is a std::string; equal paths may sit at
                // different addresses.
                if (info->should_run() && m_unitFile == info->file())
                    return true;
            }
        }
        return false;
    }

    const std::string m_unitFile;
    const std::unique_ptr<::testing::Environment> m_inner;
    bool m_active = false;
};

} // namespace

::testing::Environment* testing::AddUnitTestEnvironment(const char* unitFile, Environment* environment)
{
    ::testing::AddGlobalTestEnvironment(new UnitEnvironment(unitFile, environment));
    // The wrapper still owns this pointer, so the caller must not delete it.
    return environment;
}

// Every test runs with HOME and the XDG folders in a temporary folder of its
// own, so no test touches the user's files or another test's.

#include "tests/support/TestEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

class FreshFoldersPerTest : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { testsupport::ResetTestFolders(); }
    void OnTestEnd(const testing::TestInfo&) override { testsupport::RemoveTestFolders(); }
};

} // namespace

// Read by LeakSanitizer in the sanitizer build. GIO keeps its MIME database
// (loaded for a file's type name) for the life of the process and never
// frees it: not our leak.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libgio-2.0.so\n";
}

int main(int argc, char** argv)
{
    testing::InitGoogleMock(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshFoldersPerTest);
    return RUN_ALL_TESTS();
}

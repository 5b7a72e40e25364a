/*
 * Reads the version block back out of the built programs in the test's binary folder and checks it
 * field by field. One table drives it, pairing each file with the original name it must report.
 */
#include "platform/version/FileVersionInfo.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// The block the build embeds, as the about box and --version read it.
TEST(VersionInfo, BothProgramsCarryTheProjectsVersionBlock)
{
    struct Case {
        const char* file;
        const char* originalName;
    };
    for (const Case& c : {Case{"vistrello", "vistrello"}, Case{"Driftglow", "Driftglow.scr"},
             Case{"System/Driftglow.scr", "Driftglow.scr"}}) {
        // Names the file in the output, since the checks below are the same for all rows.
        SCOPED_TRACE(c.file);
        const auto info = platform::ReadFileVersionInfo(testsupport::BinDir() + "/" + c.file);
        EXPECT_EQ(info.FileVersion, VISTRELLO_VERSION);
        EXPECT_EQ(info.ProductVersion, VISTRELLO_VERSION);
        EXPECT_EQ(info.ProductName, "Vistrello");
        EXPECT_EQ(info.OriginalFileName, c.originalName);
        EXPECT_FALSE(info.CompanyName.empty());
        EXPECT_FALSE(info.LegalCopyRight.empty());
        EXPECT_EQ(info.FileKind, "Application");
        EXPECT_FALSE(info.IsPreRelease);
        EXPECT_FALSE(info.FileType.empty());
    }
}

} // namespace

/*
 * Writes registry values in a forked child and reads them back in the parent, so whatever the
 * parent sees has passed through storage outside the memory of either process. The parent must
 * reap the child before it opens the keys, or it could read before the writes are done.
 */
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using platform::RegistryKey;

TEST(Registry, ValuesSurviveARestartOfTheProcess)
{
    // A key that was never created does not open without creating it.
    EXPECT_FALSE(RegistryKey::Open(platform::kVistrelloKey, false));

    const pid_t writer = ::fork();
    if (writer == 0) {
        auto key = RegistryKey::Open(platform::kVistrelloKey, true);
        auto desktop = RegistryKey::Open(platform::kDesktopKey, true);
        // The chain stops at the first failed write, and the exit status carries the outcome,
        // because the parent shares no memory with the child.
        const bool written = key && desktop && key->WriteString("SystemPath", "/opt/V/System/")
            && key->WriteString("Vistrello", "/opt/V/vistrello") && key->WriteString("Gone", "x")
            && key->DeleteValue("Gone") && desktop->WriteString("WallpaperStyle", "2");
        ::_exit(written ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // Key paths and value names match without regard to letter case.
    auto key = RegistryKey::Open("software\\VISTRELLO", false);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->ReadString("systempath"), "/opt/V/System/");
    EXPECT_EQ(key->ReadString("Vistrello"), "/opt/V/vistrello");
    EXPECT_FALSE(key->ValueExists("Gone"));
    EXPECT_EQ(key->ReadString("Gone"), std::nullopt);
    EXPECT_EQ(RegistryKey::Open(platform::kDesktopKey, false)->ReadString("WallpaperStyle"), "2");
}

} // namespace

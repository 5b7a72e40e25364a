#include "platform/registry/AutostartEntry.h"

#include "platform/system/Paths.h"
#include "tests/support/Process.h"
#include "tests/support/TestEnvironment.h"

#include <gio/gdesktopappinfo.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::ReadAutostartEntry;
using platform::RemoveAutostartEntry;
using platform::WriteAutostartEntry;

TEST(AutostartEntry, WrittenOnAFreshAccountReadBackAndRemoved)
{
    const std::string autostart = platform::ConfigHome() + "/autostart";
    ASSERT_FALSE(platform::FileExists(autostart));
    EXPECT_EQ(ReadAutostartEntry("Vistrello"), std::nullopt);

    ASSERT_TRUE(WriteAutostartEntry("Vistrello", "/opt/Vistrello/vistrello"));
    const std::string entry = autostart + "/Vistrello.desktop";
    EXPECT_EQ(testsupport::ReadFile(entry),
        "[Desktop Entry]\nType=Application\nName=Vistrello\nExec=\"/opt/Vistrello/vistrello\"\nIcon=vistrello\nTerminal=false\n");
    EXPECT_EQ(ReadAutostartEntry("Vistrello"), "/opt/Vistrello/vistrello");

    // An entry another copy wrote elsewhere counts the same; removing it
    // removes the file.
    testsupport::WriteFile(entry, "[Desktop Entry]\nType=Application\nExec=/elsewhere/vistrello\n");
    EXPECT_EQ(ReadAutostartEntry("Vistrello"), "/elsewhere/vistrello");
    EXPECT_TRUE(RemoveAutostartEntry("Vistrello"));
    EXPECT_FALSE(platform::FileExists(entry));
    EXPECT_EQ(ReadAutostartEntry("Vistrello"), std::nullopt);
    EXPECT_TRUE(RemoveAutostartEntry("Vistrello")) << "nothing left to remove";

    // A name is a file name in the autostart folder, never a path.
    EXPECT_FALSE(WriteAutostartEntry("../Vistrello", "/x"));
    EXPECT_FALSE(platform::FileExists(platform::ConfigHome() + "/Vistrello.desktop"));
}

// An entry switched off in the desktop's settings does not start the program,
// so it reads as none; the next write replaces it with a live one.
TEST(AutostartEntry, ADisabledEntryReadsAsNoneAndIsReplacedByTheNextWrite)
{
    struct Case {
        const char* lines;
        bool counts;
    };
    const Case cases[] = {
        {"Hidden=true\n", false},
        {"Hidden=True\n", false},
        {"X-GNOME-Autostart-enabled=false\n", false},
        {"Hidden=false\nX-GNOME-Autostart-enabled=true\n", true},
        // Only the main group speaks for the entry.
        {"[Desktop Action x]\nHidden=true\n", true},
    };
    ASSERT_TRUE(platform::MakeFolders(platform::AutostartFolder()));
    const std::string entry = platform::AutostartEntryPath("Vistrello");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        testsupport::WriteFile(entry, std::string("[Desktop Entry]\nType=Application\nExec=/old/vistrello\n") + c.lines);
        EXPECT_EQ(ReadAutostartEntry("Vistrello").has_value(), c.counts);
        ASSERT_TRUE(WriteAutostartEntry("Vistrello", "/new/vistrello"));
        EXPECT_EQ(testsupport::ReadFile(entry).find("Hidden"), std::string::npos);
        EXPECT_EQ(ReadAutostartEntry("Vistrello"), "/new/vistrello");
    }
}

// The Exec line read the way desktop-entry readers do: the key file's string
// escapes first, then "%%" as "%", then the shell-like quoting.
std::vector<std::string> ExecArguments(const std::string& entry)
{
    GKeyFile* file = g_key_file_new();
    std::vector<std::string> arguments;
    if (g_key_file_load_from_file(file, entry.c_str(), G_KEY_FILE_NONE, nullptr)) {
        gchar* exec = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr);
        std::string command = exec != nullptr ? exec : "";
        g_free(exec);
        for (std::size_t pos = 0; (pos = command.find("%%", pos)) != std::string::npos; ++pos)
            command.erase(pos, 1);
        gchar** argv = nullptr;
        if (g_shell_parse_argv(command.c_str(), nullptr, &argv, nullptr)) {
            for (gchar** a = argv; *a != nullptr; ++a)
                arguments.emplace_back(*a);
            g_strfreev(argv);
        }
    }
    g_key_file_free(file);
    return arguments;
}

// The desktop launches the entry: whatever the program path holds, the
// program that starts is exactly that path, started with nothing else.
TEST(AutostartEntry, RoundTripsAsTheDesktopLaunchesIt)
{
    const std::string hostileFolders[] = {
        "plain",
        "with blanks  and\ttab",
        "quote\"s and 'single'",
        "$HOME and $(touch pwned)",
        "`touch pwned`",
        "100% %u %f %%",
        "back\\slash \\n \\s",
        "line\nbreak",
        "semi;colon&amp|pipe>out",
    };
    const std::string record = testsupport::TestRoot() + "/started-as";
    for (const std::string& folder : hostileFolders) {
        SCOPED_TRACE(folder);
        const std::string program = testsupport::MakeFolder(folder) + "vistrello";
        testsupport::WriteFile(program, "#!/bin/sh\nprintf '%s' \"$0\" > '" + record + "'\n");
        ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
        ::unlink(record.c_str());

        ASSERT_TRUE(WriteAutostartEntry("Vistrello", program));
        EXPECT_EQ(ReadAutostartEntry("Vistrello"), program);

        const std::string entry = platform::AutostartEntryPath("Vistrello");
        EXPECT_EQ(ExecArguments(entry), std::vector<std::string> {program});
        // GLib checks the program exists before expanding "%%", so it
        // refuses such an entry: nothing starts, which is safe.
        if (folder.find('%') != std::string::npos)
            continue;
        GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(entry.c_str());
        ASSERT_NE(info, nullptr) << testsupport::ReadFile(entry);
        GError* error = nullptr;
        const bool launched = g_app_info_launch(G_APP_INFO(info), nullptr, nullptr, &error);
        EXPECT_TRUE(launched) << (error != nullptr ? error->message : "");
        if (error != nullptr)
            g_error_free(error);
        g_object_unref(info);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return testsupport::ReadFile(record) == program; }))
            << "started as: " << testsupport::ReadFile(record);
    }
    EXPECT_FALSE(platform::FileExists("pwned"));
}

} // namespace

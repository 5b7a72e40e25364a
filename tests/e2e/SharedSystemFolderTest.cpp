// Two real users and one portable copy whose System folder belongs to one of
// them and is open to everybody: the other user's Vistrello must neither
// write through the links planted there nor keep its files there.

#include "tests/support/Process.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/Xvfb.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// A local account made for the test and removed after it; Created() is
// false where accounts cannot be made (not root, no useradd).
class LocalUser {
public:
    explicit LocalUser(const std::string& role)
        : m_name("vtr-" + role + "-" + std::to_string(::getpid()))
    {
        if (::geteuid() != 0
            || testsupport::RunProcess({"useradd", "--no-create-home", "--user-group", "--shell", "/usr/sbin/nologin", m_name})
                != 0)
            return;
        if (const passwd* entry = ::getpwnam(m_name.c_str())) {
            m_uid = entry->pw_uid;
            m_gid = entry->pw_gid;
            m_created = true;
        }
    }
    ~LocalUser()
    {
        if (m_created)
            testsupport::RunProcess({"userdel", m_name});
    }
    LocalUser(const LocalUser&) = delete;
    LocalUser& operator=(const LocalUser&) = delete;

    bool Created() const { return m_created; }
    uid_t Uid() const { return m_uid; }
    // `argv` run as this user, no privileges and no groups of the caller kept.
    std::vector<std::string> As(std::vector<std::string> argv) const
    {
        std::vector<std::string> full {"setpriv", "--reuid=" + std::to_string(m_uid), "--regid=" + std::to_string(m_gid),
            "--clear-groups", "--"};
        full.insert(full.end(), argv.begin(), argv.end());
        return full;
    }
    void Own(const std::string& path) const
    {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
            ASSERT_EQ(::lchown(entry.path().c_str(), m_uid, m_gid), 0);
        ASSERT_EQ(::lchown(path.c_str(), m_uid, m_gid), 0);
    }

private:
    std::string m_name;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    bool m_created = false;
};

bool IsLink(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

TEST(SharedSystemFolder, AnotherUsersFolderBesideTheProgramIsNotUsedNorWrittenThrough)
{
    const LocalUser victim("victim");
    const LocalUser planter("planter");
    if (!victim.Created() || !planter.Created())
        GTEST_SKIP() << "cannot create local users here (needs root and useradd)";
    testsupport::XvfbServer x;
    ASSERT_EQ(::chmod(testsupport::TestRoot().c_str(), 0755), 0);

    // The victim's home, with files worth overwriting.
    const std::string home = testsupport::MakeFolder("victim-home");
    testsupport::WriteFile(home + "notes.txt", "my notes\n");
    testsupport::WriteFile(home + ".profile", "export PATH\n");
    std::filesystem::create_directories(home + "runtime");
    std::filesystem::copy_file(x.Authority(), home + ".Xauthority");
    victim.Own(home);
    ASSERT_EQ(::chmod(home.c_str(), 0700), 0);
    ASSERT_EQ(::chmod((home + "runtime").c_str(), 0700), 0);

    // A portable copy whose System folder the other user owns and opened to all.
    const std::string app = testsupport::MakeFolder("app");
    const std::string program = testsupport::CopyMainProgramFiles(app);
    const std::string shared = app + "System/";
    std::filesystem::create_directory(shared);
    planter.Own(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
    for (const auto& [name, target] : {std::pair {"WallPaper.bmp", "notes.txt"}, std::pair {"Startup.ini", ".profile"},
             std::pair {"Settings.ini", ".profile"}})
        ASSERT_EQ(testsupport::RunProcess(planter.As({"ln", "-s", home + target, shared + name})), 0) << name;

    std::vector<std::string> environment = x.PlainX11Environment();
    for (const std::string& variable : std::vector<std::string> {"HOME=" + home, "XDG_CONFIG_HOME=" + home + ".config",
             "XDG_DATA_HOME=" + home + ".local/share", "XDG_CACHE_HOME=" + home + ".cache",
             "XDG_RUNTIME_DIR=" + home + "runtime", "XAUTHORITY=" + home + ".Xauthority", "DBUS_SESSION_BUS_ADDRESS=",
             "VISTRELLO_DEBUG=1"})
        environment.push_back(variable);
    int errorFd = -1;
    const pid_t started = testsupport::StartProcess(victim.As({program}), environment, nullptr, &errorFd);
    const std::string ownSystem = home + ".local/share/Vistrello/System/";
    const bool claimed = testsupport::WaitUntil([&] { return std::filesystem::exists(ownSystem + "Startup.ini"); }, 30s);
    testsupport::StopProcess(started);
    std::string log;
    for (std::string line; !(line = testsupport::ReadLine(errorFd, 1000)).empty();)
        log += line + "\n";
    ::close(errorFd);

    EXPECT_TRUE(claimed) << "the victim's own System folder took its files\n" << log;
    EXPECT_EQ(testsupport::ReadFile(home + "notes.txt"), "my notes\n");
    EXPECT_EQ(testsupport::ReadFile(home + ".profile"), "export PATH\n");
    for (const char* name : {"WallPaper.bmp", "Startup.ini", "Settings.ini"})
        EXPECT_TRUE(IsLink(shared + name)) << name;
    EXPECT_NE(log.find("System folder " + shared + " not used: another user owns it"), std::string::npos) << log;
}

} // namespace

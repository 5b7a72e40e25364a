// Plasma, xfconf and pcmanfm-qt against stand-in services on a private
// session bus; sway against a stand-in IPC socket; LXDE against a stand-in
// pcmanfm program.

#include "platform/desktop/DesktopSession.h"
#include "platform/desktop/ServiceDesktops.h"
#include "tests/support/Process.h"
#include "tests/support/SessionBusStandIn.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/Xvfb.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <wordexp.h>

namespace {

using platform::DesktopKind;
using platform::WallpaperStyle;

// Each test edits the copy in m_env and passes that to the desktop under test, so the environment
// of the test process stays as it was. The picture is plain text rather than a real bitmap: a test
// knows the file handed over by reading "BM prepared" back from it.
class ServiceDesktopTest : public testing::Test {
protected:
    ServiceDesktopTest()
    {
        m_env = platform::CurrentEnvironment();
        m_env["DBUS_SESSION_BUS_ADDRESS"] = m_bus.Address();
        m_picture = testsupport::MakeFolder("pictures") + "WallPaper.bmp";
        testsupport::WriteFile(m_picture, "BM prepared");
    }

    // Puts the cache folder, and so every name handed over, below a folder
    // whose name a careless quoting would break on.
    std::string UseOddCacheFolder(const std::string& name)
    {
        const std::string folder = testsupport::MakeFolder(name);
        // MakeFolder returns a path that ends in a slash, which is cut off here; the returned
        // prefix puts it back before "vistrello/".
        m_env["XDG_CACHE_HOME"] = folder.substr(0, folder.size() - 1);
        return folder + "vistrello/";
    }

    // Declared first, so the bus is running when the constructor body asks for its address.
    testsupport::PrivateSessionBus m_bus;
    platform::SessionEnvironment m_env;
    std::string m_picture;
};

std::string StringArg(const testsupport::ReceivedCall& call, std::size_t index)
{
    // The child comes back as a new reference and its text belongs to it, so the text is copied
    // before the reference is dropped.
    GVariant* child = g_variant_get_child_value(call.Parameters.get(), index);
    std::string text = g_variant_get_string(child, nullptr);
    g_variant_unref(child);
    return text;
}

std::string PathOfUri(const std::string& uri)
{
    gchar* path = g_filename_from_uri(uri.c_str(), nullptr, nullptr);
    std::string result = path != nullptr ? path : "";
    g_free(path);
    return result;
}

// --- Plasma --------------------------------------------------------------------

constexpr const char* kPlasmaXml = R"(<node><interface name="org.kde.PlasmaShell">
  <method name="evaluateScript"><arg type="s" direction="in"/><arg type="s" direction="out"/></method>
</interface></node>)";

// Runs a recorded script against two stub desktops and returns what it did to them, one line each.
std::string RunPlasmaScript(const std::string& script)
{
    const std::string file = testsupport::MakeFolder("js") + "run.js";
    // The setters and writeConfig log in the order they are used, so a test checks the sequence as
    // well as the values. JSON.stringify quotes strings and leaves numbers bare, which shows
    // whether the script wrote 2 or "2". The script runs as the body of a function whose parameter
    // is named desktops, so its call to desktops() gets the two stubs.
    testsupport::WriteFile(file, R"(
const log = [];
function stub(id) {
    return {
        set wallpaperPlugin(v) { log.push(id + " plugin " + v); },
        set currentConfigGroup(v) { log.push(id + " group " + v.join("/")); },
        writeConfig(k, v) { log.push(id + " " + k + "=" + JSON.stringify(v)); },
    };
}
new Function("desktops", require("fs").readFileSync(process.argv[2], "utf8"))(() => [stub(1), stub(2)]);
console.log(log.join("\n"));
)");
    const std::string scriptFile = file + ".plasma";
    testsupport::WriteFile(scriptFile, script);
    std::string out;
    EXPECT_EQ(testsupport::RunProcess({"node", file, scriptFile}, {}, &out), 0) << script;
    return out;
}

TEST_F(ServiceDesktopTest, PlasmaScriptSetsEveryDesktopEvenForAQuotedFileName)
{
    const std::string cache = UseOddCacheFolder("it's \"q\" \\ #1 été");
    // The reply has to match the "(s)" output declared in the XML. Returning null instead, as the
    // refusal test does, makes the call fail.
    testsupport::StandInService plasma(m_bus.Address(), "org.kde.plasmashell", "/PlasmaShell", kPlasmaXml,
        [](const std::string&, GVariant*) { return g_variant_new("(s)", ""); });
    m_env["XDG_CURRENT_DESKTOP"] = "KDE";
    m_env["KDE_SESSION_VERSION"] = "6";
    auto desktop = platform::CreateDesktop(m_env);

    for (const auto& [style, fillMode] : {std::pair {WallpaperStyle::Stretch, "0"}, {WallpaperStyle::Centre, "6"},
             {WallpaperStyle::Fill, "2"}, {WallpaperStyle::Fit, "1"}}) {
        desktop->SetWallpaper({m_picture, style, nullptr, 0x1a2b3c});
        const auto calls = plasma.Calls();
        ASSERT_FALSE(calls.empty());
        ASSERT_EQ(calls.back().Method, "evaluateScript");
        const std::string log = RunPlasmaScript(StringArg(calls.back(), 0));

        // Image is the second line from the end for each desktop: find its URI.
        const std::string marker = "1 Image=\"";
        const auto at = log.find(marker);
        ASSERT_NE(at, std::string::npos) << log;
        // The plugin and group lines for desktop 1 take 23 and 40 characters with their newlines,
        // so the marker is found at 63. It is 9 long, so the URI starts at 72 and runs up to the
        // next double quote.
        const std::string uri = log.substr(at + marker.size(), log.find('"', at + marker.size()) - at - marker.size());
        EXPECT_EQ(uri.find('#'), std::string::npos) << "a '#' would be read as a fragment: " << uri;
        const std::string path = PathOfUri(uri);
        // rfind with position 0 can match only at the start, so this asks whether the path begins
        // with the cache folder.
        EXPECT_EQ(path.rfind(cache, 0), 0u) << path;
        EXPECT_EQ(testsupport::ReadFile(path), "BM prepared");

        // The whole log is compared, so an extra write, a missing desktop or a changed order fails
        // the test. FillMode is expected without quotes, which means the script must write it as a
        // number, while the colour must be a string.
        std::string expected;
        for (const char* id : {"1", "2"}) {
            expected += std::string(id) + " plugin org.kde.image\n" + id + " group Wallpaper/org.kde.image/General\n" + id
                + " Image=\"" + uri + "\"\n" + id + " FillMode=" + fillMode + "\n" + id + " Color=\"#1a2b3c\"\n";
        }
        EXPECT_EQ(log, expected);
    }
}

TEST_F(ServiceDesktopTest, PlasmaRefusalIsAnErrorAndLeavesNoFileBehind)
{
    testsupport::StandInService plasma(m_bus.Address(), "org.kde.plasmashell", "/PlasmaShell", kPlasmaXml,
        [](const std::string&, GVariant*) { return nullptr; });
    platform::PlasmaDesktop desktop(m_env);
    EXPECT_THROW(desktop.SetWallpaper({m_picture, WallpaperStyle::Stretch, nullptr}), platform::DesktopError);
    // The process environment serves here because this test leaves XDG_CACHE_HOME as it was copied
    // into m_env. is_empty throws for a folder that does not exist, so passing also shows that the
    // folder was made.
    const std::string cache = std::string(std::getenv("XDG_CACHE_HOME")) + "/vistrello";
    EXPECT_TRUE(std::filesystem::is_empty(cache));
}

// --- xfconf ----------------------------------------------------------------------

constexpr const char* kXfconfXml = R"(<node><interface name="org.xfce.Xfconf">
  <method name="GetAllProperties"><arg type="s" direction="in"/><arg type="s" direction="in"/>
    <arg type="a{sv}" direction="out"/></method>
  <method name="SetProperty"><arg type="s" direction="in"/><arg type="s" direction="in"/>
    <arg type="v" direction="in"/></method>
</interface></node>)";

// A stand-in xfconfd: one channel's properties, printed as GVariant text.
struct XfconfStandIn {
    XfconfStandIn(const std::string& address, std::map<std::string, std::string> seed)
        : Properties(std::move(seed)), Service(address, "org.xfce.Xfconf", "/org/xfce/Xfconf", kXfconfXml,
                                            [this](const std::string& method, GVariant* p) { return Handle(method, p); })
    {
    }

    GVariant* Handle(const std::string& method, GVariant* parameters)
    {
        // Snapshot takes the same lock, so a test cannot read the map halfway through a change.
        std::lock_guard lock(Mutex);
        if (method == "SetProperty") {
            const gchar *channel = nullptr, *property = nullptr;
            GVariant* value = nullptr;
            // "&s" borrows the strings from the parameters, so they are not freed, while "v" hands
            // out a new reference that has to be dropped below.
            g_variant_get(parameters, "(&s&sv)", &channel, &property, &value);
            // TRUE adds type annotations where the text alone would be ambiguous: an int32 prints
            // as 3, a uint32 as "uint32 3", and a string in quotes. Comparing with "3" therefore
            // checks the type along with the value.
            gchar* printed = g_variant_print(value, TRUE);
            Properties[std::string(channel) + ":" + property] = printed;
            g_free(printed);
            g_variant_unref(value);
            return g_variant_new("()");
        }
        // Like xfconfd, a channel without properties is an error.
        const gchar *channel = nullptr, *base = nullptr;
        g_variant_get(parameters, "(&s&s)", &channel, &base);
        GVariantBuilder builder;
        g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
        bool any = false;
        for (const auto& [key, value] : Properties) {
            // Keys join channel and property with a colon, so the same property path in another
            // channel does not match. For "xfce4-desktop", 13 characters long, the substr below
            // starts at 14 and leaves the path from its first slash.
            const std::string prefix = std::string(channel) + ":" + base;
            if (key.rfind(prefix, 0) == 0) {
                // No type is passed to the parser, so the stored text decides it: 'x' in single
                // quotes becomes a string and 6 an int32.
                g_variant_builder_add(&builder, "{sv}", key.substr(std::strlen(channel) + 1).c_str(),
                    g_variant_parse(nullptr, value.c_str(), nullptr, nullptr, nullptr));
                any = true;
            }
        }
        if (!any) {
            // g_variant_new consumes the builder on the path below; here nothing does, so it has
            // to be cleared by hand.
            g_variant_builder_clear(&builder);
            return nullptr;
        }
        return g_variant_new("(a{sv})", &builder);
    }

    std::map<std::string, std::string> Snapshot()
    {
        std::lock_guard lock(Mutex);
        return Properties;
    }

    // Service stays the last member. Its handler uses the mutex and the map through this, so both
    // must exist before it starts and must outlive it.
    std::mutex Mutex;
    std::map<std::string, std::string> Properties;
    testsupport::StandInService Service;
};

TEST_F(ServiceDesktopTest, XfceSetsEveryExistingBackdrop)
{
    const std::string d = "xfce4-desktop:/backdrop/screen0/";
    // The seed mixes what must change with what must not: two workspaces on one monitor, a monitor
    // that already has a style, an older image-path key, a colour setting, and a look-alike path
    // in the panel's channel.
    XfconfStandIn xfconf(m_bus.Address(),
        {{d + "monitorHDMI-1/workspace0/last-image", "'/old/a.jpg'"}, {d + "monitorHDMI-1/workspace1/last-image", "'/old/b.jpg'"},
            {d + "monitorDP-2/workspace0/last-image", "'/old/c.jpg'"}, {d + "monitorDP-2/workspace0/image-style", "6"},
            {d + "monitor0/image-path", "'/old/legacy.jpg'"}, {d + "monitorDP-2/workspace0/color-style", "0"},
            {"xfce4-panel:/backdrop/screen0/monitor0/workspace0/last-image", "'/panel/untouched.jpg'"}});
    m_env["XDG_CURRENT_DESKTOP"] = "XFCE";
    auto desktop = platform::CreateDesktop(m_env);
    desktop->SetWallpaper({m_picture, WallpaperStyle::Stretch, nullptr});

    const auto after = xfconf.Snapshot();
    const std::string fresh = after.at(d + "monitorDP-2/workspace0/last-image");
    // The snapshot holds printed GVariant text, so the quote at each end is cut off before the
    // value is used as a path.
    EXPECT_EQ(testsupport::ReadFile(fresh.substr(1, fresh.size() - 2)), "BM prepared");
    for (const char* backdrop : {"monitorHDMI-1/workspace0/", "monitorHDMI-1/workspace1/", "monitorDP-2/workspace0/"}) {
        EXPECT_EQ(after.at(d + backdrop + "last-image"), fresh) << backdrop;
        EXPECT_EQ(after.at(d + backdrop + "image-style"), "3") << "stretched, an int32, at " << backdrop;
    }
    EXPECT_EQ(after.at(d + "monitor0/image-path"), fresh);
    EXPECT_EQ(after.at(d + "monitor0/image-style"), "3");
    EXPECT_EQ(after.at(d + "monitorDP-2/workspace0/color-style"), "0");
    EXPECT_EQ(after.at("xfce4-panel:/backdrop/screen0/monitor0/workspace0/last-image"), "'/panel/untouched.jpg'");
    // Seven keys were seeded. Both HDMI-1 workspaces and monitor0 had no image-style and gain one
    // each, which makes ten.
    EXPECT_EQ(after.size(), 10u) << "three image-style keys added, nothing else";

    desktop->SetWallpaper({m_picture, WallpaperStyle::Fill, nullptr});
    const auto zoomed = xfconf.Snapshot();
    for (const char* backdrop : {"monitorHDMI-1/workspace0/", "monitorHDMI-1/workspace1/", "monitorDP-2/workspace0/"})
        EXPECT_EQ(zoomed.at(d + backdrop + "image-style"), "5") << "zoomed at " << backdrop;
}

TEST_F(ServiceDesktopTest, XfceWithoutBackdropsSetsEachConnectedMonitor)
{
    testsupport::XvfbServer server(640, 480);
    XfconfStandIn xfconf(m_bus.Address(), {});
    server.UseInThisProcess();
    m_env["DISPLAY"] = server.Display();
    platform::XfceDesktop desktop(m_env);
    desktop.SetWallpaper({m_picture, WallpaperStyle::Centre, nullptr});

    const auto after = xfconf.Snapshot();
    const std::string d = "xfce4-desktop:/backdrop/screen0/monitorscreen/workspace0/";
    // With no backdrop seeded, the keys have to be created from the connected monitor: one for the
    // picture and one for its style.
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after.at(d + "image-style"), "1");
    // "/vistrello" is 10 characters, so the last slash must lie 10 after the start of the match.
    // That holds only when the file sits directly in that folder.
    EXPECT_EQ(after.at(d + "last-image").find("/vistrello/Wallpaper-"), after.at(d + "last-image").rfind('/') - 10);
}

// --- pcmanfm-qt and pcmanfm -------------------------------------------------------

TEST_F(ServiceDesktopTest, LxqtAndLxdeGetTheModeWords)
{
    testsupport::StandInService pcmanfmQt(m_bus.Address(), "org.pcmanfm.PCManFM", "/Application",
        R"(<node><interface name="org.pcmanfm.Application"><method name="setWallpaper">
           <arg type="s" direction="in"/><arg type="s" direction="in"/></method></interface></node>)",
        [](const std::string&, GVariant*) { return g_variant_new("()"); });
    // pcmanfm itself needs its desktop running; a stand-in records its arguments.
    const std::string bin = testsupport::MakeFolder("bin");
    const std::string record = testsupport::TestRoot() + "/pcmanfm-args";
    // Writes one argument per line, and ">" empties the record on each run, so the file shows the
    // latest call alone.
    testsupport::WriteFile(bin + "pcmanfm", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$RECORD\"\n");
    ::chmod((bin + "pcmanfm").c_str(), 0755);
    m_env["PATH"] = bin + ":/usr/bin:/bin";
    m_env["RECORD"] = record;

    // The two programs differ in one row: Fill is "crop" for pcmanfm but "fit" for pcmanfm-qt, the
    // same word that Fit gets.
    const struct {
        WallpaperStyle style;
        const char* qtWord;
        const char* word;
    } modes[] = {{WallpaperStyle::Stretch, "stretch", "stretch"}, {WallpaperStyle::Centre, "center", "center"},
        {WallpaperStyle::Fill, "fit", "crop"}, {WallpaperStyle::Fit, "fit", "fit"}};
    for (const auto& [style, qtWord, word] : modes) {
        m_env["XDG_CURRENT_DESKTOP"] = "LXQt";
        platform::CreateDesktop(m_env)->SetWallpaper({m_picture, style, nullptr});
        const auto call = pcmanfmQt.Calls().back();
        EXPECT_EQ(call.Method, "setWallpaper");
        EXPECT_EQ(StringArg(call, 1), qtWord);
        EXPECT_EQ(testsupport::ReadFile(StringArg(call, 0)), "BM prepared");

        m_env["XDG_CURRENT_DESKTOP"] = "LXDE";
        platform::CreateDesktop(m_env)->SetWallpaper({m_picture, style, nullptr});
        const std::string args = testsupport::ReadFile(record);
        EXPECT_EQ(args.rfind("--set-wallpaper\n/", 0), 0u) << args;
        // The newlines on both sides make the word match a whole argument rather than part of one.
        EXPECT_NE(args.find("\n--wallpaper-mode\n" + std::string(word) + "\n"), std::string::npos) << args;
    }
}

// --- sway ----------------------------------------------------------------------------

// Accepts one IPC message on a socket and answers it with `reply`.
class SwaySocketStandIn {
public:
    explicit SwaySocketStandIn(std::string reply) : m_path(testsupport::TestRoot() + "/runtime/sway-ipc.sock")
    {
        ::unlink(m_path.c_str());
        m_listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        // The address starts zeroed and one byte is held back, so the path stays terminated; a
        // longer path would be cut.
        std::strncpy(address.sun_path, m_path.c_str(), sizeof address.sun_path - 1);
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(m_listener, 1) != 0)
            throw std::runtime_error("cannot listen on " + m_path);
        m_thread = std::thread([this, reply = std::move(reply)] {
            const int fd = ::accept(m_listener, nullptr, nullptr);
            char header[14];
            if (fd < 0 || ::recv(fd, header, sizeof header, MSG_WAITALL) != sizeof header)
                return;
            // The 14-byte header is the 6-character magic, then payload length and message type as
            // 32-bit numbers in host byte order, at offsets 6 and 10. memcpy avoids a misaligned
            // read.
            std::uint32_t length = 0, type = 0;
            std::memcpy(&length, header + 6, 4);
            std::memcpy(&type, header + 10, 4);
            std::string payload(length, '\0');
            ::recv(fd, payload.data(), length, MSG_WAITALL);
            m_received = std::string(header, 6) + ":" + std::to_string(type) + ":" + payload;
            std::string answer = "i3-ipc";
            // The answer has the same layout. For the 23-character success reply the length field
            // is 23, and 6 + 8 + 23 gives 37 bytes in all.
            const std::uint32_t replyHeader[2] = {static_cast<std::uint32_t>(reply.size()), 0};
            answer.append(reinterpret_cast<const char*>(replyHeader), sizeof replyHeader);
            answer += reply;
            ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
            ::close(fd);
        });
    }
    // Shutting the listener down wakes a thread still waiting in accept, so the join ends even
    // when no client ever connected. The descriptor is closed only after the thread has finished
    // with it.
    ~SwaySocketStandIn()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
    }
    const std::string& Path() const { return m_path; }
    // "i3-ipc:<type>:<command>" once the message has arrived.
    std::string Received()
    {
        // Blocks until the thread has served its client, so call it after SetWallpaper. The join
        // also makes m_received readable without a lock.
        m_thread.join();
        // A joined thread cannot be joined again, and the destructor would throw trying; an empty
        // thread takes its place.
        m_thread = std::thread([] {});
        return m_received;
    }

private:
    std::string m_path;
    int m_listener = -1;
    std::thread m_thread;
    std::string m_received;
};

// What sway makes of the path argument: the double quotes go, then the
// shell-style word expansion (here refusing command substitution, so a
// failure of ours shows as an error rather than a command run).
std::string AsSwayReadsIt(const std::string& command)
{
    // The first and last quotes bound the argument, which works as long as nothing after the path
    // contains a quote.
    const auto open = command.find('"'), close = command.rfind('"');
    const std::string argument = command.substr(open + 1, close - open - 1);
    wordexp_t words {};
    // Fails on a live command substitution or an undefined variable. A live $HOME would expand
    // without an error, and the caller's comparison with the cache path catches that.
    if (::wordexp(argument.c_str(), &words, WRDE_NOCMD | WRDE_UNDEF) != 0)
        return "<expansion refused>";
    // An unprotected space would give more than one word.
    std::string result = words.we_wordc == 1 ? words.we_wordv[0] : "<split into words>";
    ::wordfree(&words);
    return result;
}

TEST_F(ServiceDesktopTest, SwayGetsAQuotedBackgroundCommand)
{
    const std::string cache = UseOddCacheFolder("a b $HOME `id` $(id); c, #d");
    for (const auto& [style, word] : {std::pair {WallpaperStyle::Stretch, "stretch"}, {WallpaperStyle::Centre, "center"},
             {WallpaperStyle::Fill, "fill"}, {WallpaperStyle::Fit, "fit"}}) {
        SwaySocketStandIn sway(R"([ { "success": true } ])");
        m_env["SWAYSOCK"] = sway.Path();
        platform::SwayDesktop desktop(m_env);
        desktop.SetWallpaper({m_picture, style, nullptr, 0x00a0ff});
        const std::string received = sway.Received();
        // The 0 is the message type taken from the header, the one that asks sway to run a
        // command.
        ASSERT_EQ(received.rfind("i3-ipc:0:output * bg \"", 0), 0u) << received;
        // The colour 0x00a0ff must keep its leading zeros and come out with six digits.
        EXPECT_TRUE(received.ends_with(std::string("\" ") + word + " #00a0ff")) << received;
        const std::string path = AsSwayReadsIt(received);
        EXPECT_EQ(path.rfind(cache + "Wallpaper-", 0), 0u) << path;
        EXPECT_EQ(testsupport::ReadFile(path), "BM prepared");
    }
}

TEST_F(ServiceDesktopTest, SwayRefusalAndUnquotableNamesFail)
{
    // The exchange itself succeeds here; the error has to come from reading "success": false in
    // the reply.
    SwaySocketStandIn sway(R"([ { "success": false, "error": "Unable to access background file" } ])");
    m_env["SWAYSOCK"] = sway.Path();
    platform::SwayDesktop desktop(m_env);
    EXPECT_THROW(desktop.SetWallpaper({m_picture, WallpaperStyle::Stretch, nullptr}), platform::DesktopError);
    // Command is static and needs no socket. The names hold a single quote, a double quote, one
    // backslash, a newline and two spaces in a row; the test above shows that single spaces are
    // accepted.
    for (const char* path : {"/a'b.bmp", "/a\"b.bmp", "/a\\b.bmp", "/a\nb.bmp", "/a  b.bmp"})
        EXPECT_THROW(platform::SwayDesktop::Command(path, WallpaperStyle::Stretch), platform::DesktopError) << path;
}

} // namespace

// The GSettings desktops against the real installed schemas, stored in a
// keyfile in the test's own config folder, read back by the gsettings tool.

#include "platform/desktop/DesktopSession.h"
#include "tests/support/Process.h"
#include "tests/support/TestEnvironment.h"

#include <cstdlib>
#include <gio/gio.h>
#include <gtest/gtest.h>

namespace {

using platform::DesktopKind;
using platform::WallpaperStyle;

// A separate process reads the value, so it has to have reached the keyfile and not just this
// process's memory. The result keeps the quotes that gsettings prints around strings; only the
// line end is removed.
std::string Get(const char* schema, const char* key)
{
    std::string out;
    EXPECT_EQ(testsupport::RunProcess({"gsettings", "get", schema, key}, {}, &out), 0) << schema << " " << key;
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

class GSettingsDesktopTest : public testing::Test {
protected:
    // Runs before each test body, hence before a test creates its first desktop.
    GSettingsDesktopTest()
    {
        // Before GIO first looks: the keyfile lives under $XDG_CONFIG_HOME.
        ::setenv("GSETTINGS_BACKEND", "keyfile", 1);
        m_folder = testsupport::MakeFolder("pictures");
    }

    // Writes the same bytes under the same name at each call, so a changed setting cannot come
    // from the picture.
    std::string Picture(const std::string& name)
    {
        testsupport::WriteFile(m_folder + name, "BM picture bytes");
        return m_folder + name;
    }

    // The one fresh file the desktop was handed.
    static std::string Handed(const std::string& value, const std::string& prefix)
    {
        EXPECT_EQ(value.rfind("'" + prefix, 0), 0u) << value;
        return value.substr(1 + prefix.size(), value.size() - 2 - prefix.size());
    }

    std::string m_folder;
};

TEST_F(GSettingsDesktopTest, GnomeWritesBothPictureKeysAsFileUris)
{
    auto desktop = platform::CreateDesktop(DesktopKind::Gnome, platform::CurrentEnvironment());
    desktop->SetWallpaper({Picture("a.bmp"), WallpaperStyle::Stretch, nullptr});
    const std::string light = Get("org.gnome.desktop.background", "picture-uri");
    EXPECT_EQ(Get("org.gnome.desktop.background", "picture-uri-dark"), light);
    EXPECT_EQ(Get("org.gnome.desktop.background", "picture-options"), "'stretched'");
    const std::string cache = std::string(std::getenv("XDG_CACHE_HOME")) + "/vistrello/";
    // The rest of the URI is used as a path without decoding, which works as long as the cache
    // path holds no character that a URI escapes.
    EXPECT_EQ(testsupport::ReadFile(Handed(light, "file://")), "BM picture bytes");
    // No further slash after the cache folder: the file lies directly in it.
    EXPECT_EQ(Handed(light, "file://" + cache).find('/'), std::string::npos);

    // A second change with the same prepared file still changes the value.
    desktop->SetWallpaper({Picture("a.bmp"), WallpaperStyle::Centre, nullptr});
    // Path and bytes of the picture are the same as before, so only a fresh file name can make
    // this value differ.
    const std::string second = Get("org.gnome.desktop.background", "picture-uri");
    EXPECT_NE(second, light);
    EXPECT_EQ(Get("org.gnome.desktop.background", "picture-uri-dark"), second);
    EXPECT_EQ(Get("org.gnome.desktop.background", "picture-options"), "'centered'");

    // Kept proportions: GNOME's own "zoom", which is also its default.
    desktop->SetWallpaper({Picture("a.bmp"), WallpaperStyle::Fill, nullptr});
    EXPECT_EQ(Get("org.gnome.desktop.background", "picture-options"), "'zoom'");

    // Fitted inside, the rest of the screen in the colour from the picture's edges.
    desktop->SetWallpaper({Picture("a.bmp"), WallpaperStyle::Fit, nullptr, 0x336699});
    EXPECT_EQ(Get("org.gnome.desktop.background", "picture-options"), "'scaled'");
    // The colour number is written as six hex digits with red first, 0x336699 as #336699. The
    // shading type has to be solid as well, or the background could be drawn as a gradient.
    EXPECT_EQ(Get("org.gnome.desktop.background", "primary-color"), "'#336699'");
    EXPECT_EQ(Get("org.gnome.desktop.background", "color-shading-type"), "'solid'");
}

TEST_F(GSettingsDesktopTest, CinnamonHasNoDarkKeyAndMateTakesAPlainPath)
{
    auto cinnamon = platform::CreateDesktop(DesktopKind::Cinnamon, platform::CurrentEnvironment());
    cinnamon->SetWallpaper({Picture("c.bmp"), WallpaperStyle::Centre, nullptr});
    // The third slash begins the absolute path, so this checks for a file URI with an empty host.
    EXPECT_EQ(Get("org.cinnamon.desktop.background", "picture-uri").rfind("'file:///", 0), 0u);
    EXPECT_EQ(Get("org.cinnamon.desktop.background", "picture-options"), "'centered'");

    auto mate = platform::CreateDesktop(DesktopKind::Mate, platform::CurrentEnvironment());
    mate->SetWallpaper({Picture("m.bmp"), WallpaperStyle::Stretch, nullptr});
    // An empty prefix leaves Handed only the quotes to remove, since this key holds a path and not
    // a URI.
    const std::string path = Handed(Get("org.mate.background", "picture-filename"), "");
    EXPECT_EQ(path.front(), '/');
    EXPECT_EQ(testsupport::ReadFile(path), "BM picture bytes");
    EXPECT_EQ(Get("org.mate.background", "picture-options"), "'stretched'");
    mate->SetWallpaper({Picture("m.bmp"), WallpaperStyle::Fill, nullptr});
    EXPECT_EQ(Get("org.mate.background", "picture-options"), "'zoom'");
    // Red and blue differ and the middle byte is zero, so swapped channels or lost leading zeros
    // would show.
    mate->SetWallpaper({Picture("m.bmp"), WallpaperStyle::Centre, nullptr, 0xfe0001});
    EXPECT_EQ(Get("org.mate.background", "primary-color"), "'#fe0001'");
}

TEST_F(GSettingsDesktopTest, OddFileNamesArriveIntact)
{
    // The cache folder itself carries the odd characters, so the name the
    // desktop receives has them too.
    const std::string odd = testsupport::MakeFolder("odd #1 100% l'été");
    ::setenv("XDG_CACHE_HOME", odd.substr(0, odd.size() - 1).c_str(), 1);
    // The folder name from MakeFolder ends in a slash, which was dropped for the variable above
    // but is needed here to join the file name.
    testsupport::WriteFile(odd + "p.bmp", "odd bytes");

    // The environment is read again here, after the variable was changed, so the desktop's cache
    // folder is the odd one.
    auto gnome = platform::CreateDesktop(DesktopKind::Gnome, platform::CurrentEnvironment());
    gnome->SetWallpaper({odd + "p.bmp", WallpaperStyle::Stretch, nullptr});
    std::string uri = Get("org.gnome.desktop.background", "picture-uri");
    uri = uri.substr(1, uri.size() - 2);
    // Space, # and % become %20, %23 and %25, and é becomes the two escapes of its UTF-8 bytes.
    // The apostrophe may stand in a URI as it is.
    EXPECT_NE(uri.find("odd%20%231%20100%25%20l'%C3%A9t%C3%A9/vistrello/"), std::string::npos) << uri;
    // GLib undoes the escapes and returns a string of its own, which has to be released with
    // g_free. Reading the file through it shows that a receiver of the URI gets back to the right
    // bytes.
    gchar* path = g_filename_from_uri(uri.c_str(), nullptr, nullptr);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(testsupport::ReadFile(path), "odd bytes");
    g_free(path);

    auto mate = platform::CreateDesktop(DesktopKind::Mate, platform::CurrentEnvironment());
    mate->SetWallpaper({odd + "p.bmp", WallpaperStyle::Stretch, nullptr});

    // gsettings prints a string holding a ' in double quotes.
    const std::string filename = Get("org.mate.background", "picture-filename");
    // The plain path must carry the same characters unescaped, up to the start of the generated
    // name.
    EXPECT_EQ(filename.rfind("\"" + odd + "vistrello/Wallpaper-", 0), 0u) << filename;
    EXPECT_EQ(testsupport::ReadFile(filename.substr(1, filename.size() - 2)), "odd bytes");
}

} // namespace

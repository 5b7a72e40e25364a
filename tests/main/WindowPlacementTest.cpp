/*
 * Checks that window rectangles and column widths survive a trip through the ini file, and that
 * unusable ones are refused. Values are stored under a window's name in the Windows section;
 * reading them back yields nothing when they are damaged or, for a rectangle, when it does not fit
 * a current screen. The caller then keeps the designed layout.
 */
#include "main/logic/WindowPlacement.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

class WindowPlacementTest : public testing::Test {
protected:
    // Must stay above m_settings: members are initialised in order of declaration, and m_settings
    // is built from this path.
    std::string m_path = testsupport::MakeFolder("System") + "Settings.ini";
    platform::IniFile m_settings{m_path};
    // Two monitors side by side, the right one lower and smaller.
    const std::vector<WindowRect> m_screens{{0, 0, 1920, 1050}, {1920, 200, 1280, 1000}};
};

// Rectangles are left, top, width, height. The second screen spans 1920 to 3200 across and 200 to
// 1200 down, so a window at 1800 that is 400 wide ends at 2200 and lies on both.
TEST_F(WindowPlacementTest, ARectangleIsRestoredOnlyWhereItFitsWhollyOnOneScreen)
{
    const struct {
        const char* Name;
        WindowRect Stored;
        bool Restored;
    } cases[] = {
        {"on the first screen", {100, 80, 700, 500}, true},
        {"filling the first screen", {0, 0, 1920, 1050}, true},
        {"on the second screen", {2000, 300, 900, 700}, true},
        {"across both screens", {1800, 300, 400, 300}, false},
        {"above the lower screen", {2000, 100, 400, 300}, false},
        {"on a screen unplugged since", {3400, 100, 400, 300}, false},
        {"larger than any screen", {0, 0, 2000, 1100}, false},
        {"left of every screen", {-50, 10, 400, 300}, false},
        {"no size", {10, 10, 0, 300}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WindowPlacement placement(m_settings, "frmMain1");
        placement.Store(c.Stored);
        // A second object reads the value, so it has to come from the settings and not from the
        // one that stored it.
        const auto restored = WindowPlacement(m_settings, "frmMain1").Restore(m_screens);
        ASSERT_EQ(restored.has_value(), c.Restored);
        if (restored) {
            EXPECT_EQ(*restored, c.Stored);
        }
    }
}

TEST_F(WindowPlacementTest, KeysLiveInASectionOfTheirOwnAndDamagedValuesGiveTheDesign)
{
    testsupport::WriteFile(m_path, "[Options]\r\nInterval=60\r\n");
    WindowPlacement main(m_settings, "frmMain1");
    main.Store({10, 20, 300, 400});
    main.StoreColumnWidths("Images", {105, 320});
    WindowPlacement(m_settings, "frmPreview1").Store({50, 60, 640, 480});
    // Comparing the whole file also shows that the Options section is left as it was.
    EXPECT_EQ(testsupport::ReadFile(m_path),
        "[Options]\r\nInterval=60\r\n[Windows]\r\nfrmMain1=10,20,300,400\r\nfrmMain1.ColumnsImages=105,320\r\n"
        "frmPreview1=50,60,640,480\r\n");
    EXPECT_EQ(main.ColumnWidths("Images", 2), (std::vector<int>{105, 320}));
    EXPECT_FALSE(main.ColumnWidths("Text", 2)) << "each ShowImages mode keeps its own widths";
    EXPECT_FALSE(main.ColumnWidths("Images", 3)) << "a column count that changed";

    // Each text is tried as a rectangle and as four widths. 4000000000 does not fit a 32-bit int,
    // and even a blank after a comma is refused.
    for (const char* damaged : {"", "10,20,300", "10,20,300,400,5", "10,,300,400", "a,b,c,d", "10,20,300,4000000000",
             "10, 20,300,400"}) {
        SCOPED_TRACE(damaged);
        m_settings.WriteString("Windows", "frmMain1", damaged);
        m_settings.WriteString("Windows", "frmMain1.ColumnsText", damaged);
        EXPECT_FALSE(main.Restore(m_screens));
        EXPECT_FALSE(main.ColumnWidths("Text", 4));
    }
    // The count of two is right here, so the zero alone causes the refusal.
    m_settings.WriteString("Windows", "frmMain1.ColumnsText", "200,0");
    EXPECT_FALSE(main.ColumnWidths("Text", 2)) << "a column without width";
}

} // namespace

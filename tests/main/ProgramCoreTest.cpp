#include "main/logic/MainProgram.h"

#include "platform/desktop/Desktop.h"
#include "tests/support/Lists.h"
#include "tests/support/Pictures.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// A desktop that takes every picture and, while it does, lets the test act
// as a second request arriving in the middle of the change.
class ReenteredDesktop : public platform::Desktop {
public:
    void SetWallpaper(const platform::WallpaperRequest& request) override
    {
        Shown.push_back(request.Path);
        if (DuringChange)
            DuringChange();
    }
    std::vector<std::string> Shown;
    std::function<void()> DuringChange;
};

// The command line's session half: only whether it was asked.
struct NoSession : SessionCommands {
    void Show() override {}
    void OpenPreferences() override {}
    void Quit() override {}
};

// A view that records what the core reported to it.
struct RecordingView : SettingsEffects, ListWindow, CycleHost {
    std::vector<std::size_t> counts;
    std::vector<std::string> titles;
    void DisableCyclingApplied(bool) override {}
    void ShowTrayApplied(bool) override {}
    void IntervalApplied(int) override {}
    void StartDelayRequested() override {}
    void BeginListUpdate() override {}
    void EndListUpdate() override {}
    void ApplyListCommandStates(const ListCommandStates& states) override { counts.push_back(states.Count); }
    void FocusList() override {}
    std::string Caption() const override { return {}; }
    void SetCaption(const std::string&) override {}
    void LetPendingMessagesRun() override {}
    void SetTitle(const std::string& title) override { titles.push_back(title); }
    void CommandStatesApplied(bool, bool) override {}
    void SetCycleTimerRunning(bool) override {}
    void StopStartDelay() override {}
    void ShowCountdown(int) override {}
};

class ProgramCore : public testing::Test {
protected:
    ProgramCore()
    {
        const std::string folder = testsupport::MakeFolder("pictures");
        for (const char* name : {"a.jpg", "b.jpg"}) {
            pictures.push_back(folder + name);
            testsupport::WriteJpegFile(pictures.back(), testsupport::TwoColourPicture(32, 24, 0x204060, 0xC08040));
        }
        testsupport::WriteFile(system + "Settings.ini", "[Options]\r\nRandom=0\r\nDisableCycling=0\r\n");
        testsupport::WriteListOf(system + "Files.vrl", pictures);
    }

    InstanceReply Ask(RemoteCommand command, std::vector<std::string> arguments = {})
    {
        return DispatchRequest({command, std::move(arguments)}, program, session);
    }

    std::string system = testsupport::MakeFolder("System");
    std::vector<std::string> pictures;
    ReenteredDesktop desktop;
    NoSession session;
    MainProgram program {system, desktop, [] { return Settings::ScreenSize {64, 48}; }};
};

TEST_F(ProgramCore, RequestsReachTheEngineAndStatusTellsWhatIsShown)
{
    program.LoadAtCreation();
    EXPECT_EQ(Ask(RemoteCommand::Status).Output, "wallpaper: \ncount: 2\ncycling: on\nnext-change: 1\n");

    EXPECT_EQ(Ask(RemoteCommand::Next).ExitStatus, 0);
    ASSERT_EQ(desktop.Shown.size(), 1u);
    const InstanceReply status = Ask(RemoteCommand::Status);
    EXPECT_NE(status.Output.find("wallpaper: " + pictures[1] + "\n"), std::string::npos) << status.Output;

    EXPECT_EQ(Ask(RemoteCommand::Previous).ExitStatus, 0);
    EXPECT_EQ(program.Engine().CurrentWallpaperFile(), pictures[0]);

    EXPECT_EQ(Ask(RemoteCommand::Pause).ExitStatus, 0);
    EXPECT_TRUE(program.CurrentSettings().DisableCycling);
    EXPECT_NE(Ask(RemoteCommand::Status).Output.find("next-change: none"), std::string::npos);
}

TEST_F(ProgramCore, RequestsThatWouldChangeSomethingAreRefusedWhileAChangeIsApplied)
{
    program.LoadAtCreation();
    std::vector<InstanceReply> meanwhile;
    desktop.DuringChange = [&] {
        desktop.DuringChange = nullptr;
        for (const RemoteCommand command :
            {RemoteCommand::Next, RemoteCommand::Set, RemoteCommand::Add, RemoteCommand::Status})
            meanwhile.push_back(Ask(command, command == RemoteCommand::Status ? std::vector<std::string> {}
                                                                               : std::vector {pictures[0]}));
    };
    EXPECT_EQ(Ask(RemoteCommand::Next).ExitStatus, 0);
    ASSERT_EQ(meanwhile.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(meanwhile[i].ExitStatus, 1) << i;
        EXPECT_NE(meanwhile[i].Error.find(kBusyMessage), std::string::npos) << i;
    }
    EXPECT_EQ(meanwhile[3].ExitStatus, 0) << "asking how things are is always answered";
    EXPECT_EQ(desktop.Shown.size(), 1u);
    EXPECT_EQ(program.List().Count(), 2u);
}

TEST_F(ProgramCore, FilesAddedFromTheCommandLineReachTheListTheEngineAndTheView)
{
    RecordingView view;
    program.AttachViews({view, view, view});
    const std::string more = testsupport::MakeFolder("more");
    testsupport::WriteJpegFile(more + "c.jpg", testsupport::TwoColourPicture(8, 8, 0x102030, 0x405060));

    EXPECT_EQ(Ask(RemoteCommand::Add, {pictures[1], pictures[0]}).ExitStatus, 0);
    // The first added file becomes the wallpaper file while there is none.
    EXPECT_EQ(program.Engine().CurrentWallpaperFile(), pictures[1]);
    EXPECT_EQ(Ask(RemoteCommand::AddFolder, {more}).ExitStatus, 0);
    EXPECT_EQ(program.List().Count(), 3u);
    EXPECT_EQ(program.List().At(2).Info.FullPath, more + "c.jpg");
    EXPECT_EQ(program.Engine().CurrentWallpaperFile(), pictures[1]);
    ASSERT_FALSE(view.counts.empty());
    EXPECT_EQ(view.counts.back(), 3u);

    // A detached view hears nothing more; the core runs on without it.
    program.DetachViews();
    const std::size_t heard = view.counts.size();
    program.ClearAll();
    EXPECT_EQ(view.counts.size(), heard);
    EXPECT_TRUE(program.List().Empty());
}

} // namespace

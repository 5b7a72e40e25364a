/*
 * Runs the program's core without windows, a session or a real desktop. Requests go through
 * DispatchRequest as if they came from the command line, and the tests look at the reply, the
 * engine, the list and the calls the recording desktop received. HeldWork decides when background
 * work ends, which makes the time during a change testable. RecordingView shows what attached
 * views are told and that detached ones hear nothing.
 */
#include "main/logic/MainProgram.h"

#include "main/logic/BackgroundWork.h"
#include "tests/support/Lists.h"
#include "tests/support/Pictures.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace {

// Background work the test lets run: at once, or held until Finish, as if
// a worker were still preparing the picture.
class HeldWork : public BackgroundWork {
public:
    // Calling a job does the preparing and returns a second function that completes the work,
    // hence the double call. Without Hold both parts run before Run returns, so a change has ended
    // by the time the request comes back.
    void Run(Job job) override
    {
        if (Hold)
            m_jobs.push_back(std::move(job));
        else
            job()();
    }
    void Finish()
    {
        // The list is emptied before the jobs run. A job that starts more work then adds to a
        // fresh vector and does not disturb the one being walked.
        for (auto jobs = std::exchange(m_jobs, {}); auto& job : jobs)
            job()();
    }
    bool Hold = false;

private:
    std::vector<Job> m_jobs;
};

// The command line's session half: only whether it was asked.
struct NoSession : SessionCommands {
    void Show() override {}
    void OpenPreferences() override {}
    void Quit() override {}
};

// A view that records what the core reported to it.
struct RecordingView : SettingsEffects, ListWindow, CycleHost {
    // One entry for each report of the command states, so the size tells how often the view was
    // called and the last entry what it heard last.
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
    void SetTitle(const std::string& title) override { titles.push_back(title); }
    void CommandStatesApplied(bool, bool) override {}
    void SetCycleTimerRunning(bool) override {}
    void StopStartDelay() override {}
    void ShowCountdown(int, const std::string&) override {}
};

class ProgramCore : public testing::Test {
protected:
    // The body runs after the members are built, so program already exists when these files are
    // written. They take effect through LoadAtCreation, and a test that leaves that call out
    // starts with an empty list. Random=0 makes the order of changes predictable.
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

    // The reply, or nothing while the request waits for its change to end.
    std::optional<InstanceReply> Ask(RemoteCommand command, std::vector<std::string> arguments = {})
    {
        // Shared with the callback because a reply may come after Ask has returned, when a plain
        // local variable would be gone. In that case the caller gets an empty optional and the
        // answer is found in lateReply.
        auto reply = std::make_shared<std::optional<InstanceReply>>();
        DispatchRequest({command, std::move(arguments)}, program, session, [this, reply](InstanceReply answer) {
            *reply = answer;
            lateReply = std::move(answer);
        });
        return *reply;
    }

    // These members are handed to program below, so they have to be declared before it. That also
    // keeps them alive until program has been destroyed.
    std::string system = testsupport::MakeFolder("System");
    std::vector<std::string> pictures;
    testsupport::RecordingDesktop desktop;
    HeldWork work;
    NoSession session;
    // The last reply, however late it came.
    std::optional<InstanceReply> lateReply;
    // The screen size comes from a function, so the tests do not depend on the display of the
    // machine they run on.
    MainProgram program {system, desktop, work, [] { return Settings::ScreenSize {64, 48}; }};
};

TEST_F(ProgramCore, RequestsReachTheEngineAndStatusTellsWhatIsShown)
{
    program.LoadAtCreation();
    // Loading fills the list but sets no wallpaper, so the name is empty while the count is
    // already 2.
    EXPECT_EQ(Ask(RemoteCommand::Status)->Output, "wallpaper: \ncount: 2\ncycling: on\nnext-change: 1\n");

    EXPECT_EQ(Ask(RemoteCommand::Next)->ExitStatus, 0);
    ASSERT_EQ(desktop.Calls.size(), 1u);
    const std::string status = Ask(RemoteCommand::Status)->Output;
    // The first change after loading goes to the second picture, and Previous then returns to the
    // first.
    EXPECT_NE(status.find("wallpaper: " + pictures[1] + "\n"), std::string::npos) << status;

    EXPECT_EQ(Ask(RemoteCommand::Previous)->ExitStatus, 0);
    EXPECT_EQ(program.Engine().CurrentWallpaperFile(), pictures[0]);

    EXPECT_EQ(Ask(RemoteCommand::Pause)->ExitStatus, 0);
    // Pause works through the same setting as the dialog's box, so it appears in the settings and
    // ends the wait for a next change.
    EXPECT_TRUE(program.CurrentSettings().DisableCycling);
    EXPECT_NE(Ask(RemoteCommand::Status)->Output.find("next-change: none"), std::string::npos);

    // A picture that cannot be shown: the asker hears why.
    testsupport::WriteFile(system + "broken.jpg", "not a picture");
    const auto refused = Ask(RemoteCommand::Set, {system + "broken.jpg"});
    EXPECT_EQ(refused->ExitStatus, 1);
    EXPECT_NE(refused->Error.find("cannot be read as a picture"), std::string::npos) << refused->Error;
}

TEST_F(ProgramCore, WhileAPictureIsPreparedChangesAreRefusedAndTheReplyWaitsForTheChange)
{
    program.LoadAtCreation();
    // From here on jobs are kept back, so the change started next stays open until Finish.
    work.Hold = true;
    EXPECT_FALSE(Ask(RemoteCommand::Next)) << "no reply before the change has ended";
    EXPECT_TRUE(program.ChangeInProgress());
    // Next, Set and Add are refused at once and not queued behind the open change. Set and Add
    // need a path to act on, while Next takes none.
    for (const RemoteCommand command : {RemoteCommand::Next, RemoteCommand::Set, RemoteCommand::Add}) {
        const auto reply = Ask(command, command == RemoteCommand::Next ? std::vector<std::string> {}
                                                                        : std::vector {pictures[0]});
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->ExitStatus, 1);
        EXPECT_NE(reply->Error.find(kBusyMessage), std::string::npos);
    }
    EXPECT_EQ(Ask(RemoteCommand::Status)->ExitStatus, 0) << "asking how things are is always answered";
    // The desktop is called when the prepared picture is completed, so nothing has reached it yet.
    EXPECT_TRUE(desktop.Calls.empty());

    // Completes the one change that was held. The single desktop call and the unchanged count of 2
    // show that the refused requests left nothing behind.
    work.Finish();
    EXPECT_FALSE(program.ChangeInProgress());
    ASSERT_TRUE(lateReply);
    EXPECT_EQ(lateReply->ExitStatus, 0);
    EXPECT_EQ(desktop.Calls.size(), 1u);
    EXPECT_EQ(program.List().Count(), 2u);
}

TEST_F(ProgramCore, FilesAddedFromTheCommandLineReachTheListTheEngineAndTheView)
{
    RecordingView view;
    // One object fills all three view roles, so its counters see the reports from each side.
    program.AttachViews({view, view, view});
    const std::string more = testsupport::MakeFolder("more");
    testsupport::WriteJpegFile(more + "c.jpg", testsupport::TwoColourPicture(8, 8, 0x102030, 0x405060));

    EXPECT_EQ(Ask(RemoteCommand::Add, {pictures[1], pictures[0]})->ExitStatus, 0);
    // The first added file becomes the wallpaper file while there is none.
    EXPECT_EQ(program.Engine().CurrentWallpaperFile(), pictures[1]);
    // The folder adds c.jpg behind the two files already there, at index 2. The wallpaper file
    // stays as it was, because one is set by now.
    EXPECT_EQ(Ask(RemoteCommand::AddFolder, {more})->ExitStatus, 0);
    EXPECT_EQ(program.List().Count(), 3u);
    EXPECT_EQ(program.List().At(2).Info.FullPath, more + "c.jpg");
    EXPECT_EQ(program.Engine().CurrentWallpaperFile(), pictures[1]);
    ASSERT_FALSE(view.counts.empty());
    EXPECT_EQ(view.counts.back(), 3u);

    // A detached view hears nothing more; the core runs on without it.
    program.DetachViews();
    // Counted after detaching, so the comparison covers just what ClearAll would have reported.
    const std::size_t heard = view.counts.size();
    program.ClearAll();
    EXPECT_EQ(view.counts.size(), heard);
    EXPECT_TRUE(program.List().Empty());
}

} // namespace

/*
 * Checks how a running program reacts to later starts and to a termination signal. Messages from
 * later starts come in through the channel; the controller shows the window and, for a start with
 * "/c", also asks for the configuration. Each test has the session claim its handshake before it
 * builds the controller. The signal test needs no channel and reads the result back from
 * Startup.ini.
 */
#include "main/app/StartupController.h"

#include "main/app/TerminationWatch.h"

#include "main/logic/Startup.h"
#include "platform/instance/InstanceChannel.h"
#include "tests/support/Process.h"
#include "tests/support/QtApplication.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

using testsupport::ProcessEventsUntil;

class StartupControllerTest : public testing::Test {
protected:
    StartupControllerTest()
        : m_session(testsupport::MakeFolder("System"), [] { return 1000u; })
    {
    }

    // Declared first because members are built in order, and a QWidget cannot exist without the
    // application.
    QApplication& m_application = testsupport::EnsureQApplication();
    StartupSession m_session;
    // Empty if listening fails, so a test that uses it asserts it first.
    std::optional<platform::InstanceChannel> m_channel = platform::InstanceChannel::Listen();
    QWidget m_window;
};

TEST_F(StartupControllerTest, RequestsFromLaterStartsShowTheWindow)
{
    ASSERT_TRUE(m_channel);
    ASSERT_EQ(m_session.Handshake(false, m_channel->Number()), HandshakeOutcome::Claimed);
    StartupController controller(m_session, &*m_channel, m_window);
    int configureRequests = 0;
    QObject::connect(&controller, &StartupController::ConfigureRequested, [&] { ++configureRequests; });

    // Other messages pass unhandled.
    platform::PostInstanceMessage(m_channel->Number(), {1234, 0, 0});
    platform::PostInstanceMessage(m_channel->Number(), {Startup::kShowRequest, 0, 0});
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_window.isVisible(); }));
    EXPECT_EQ(configureRequests, 0);
    // False tells the caller that the message was not taken.
    EXPECT_FALSE(controller.HandleInstanceMessage({1234, 0, 0}));

    m_window.hide();
    // A second start with "/c" goes through the real handshake.
    StartupSession second(m_session.SystemFolder(), [] { return 1500u; });
    ASSERT_EQ(second.Handshake(true, 0), HandshakeOutcome::Forwarded);
    ASSERT_TRUE(ProcessEventsUntil([&] { return configureRequests == 1; }));
    EXPECT_TRUE(m_window.isVisible());
}

TEST_F(StartupControllerTest, ASigtermEndsTheLoopWithTheShutdownWrites)
{
    ASSERT_EQ(m_session.Handshake(false, 5), HandshakeOutcome::Claimed);
    // Must exist before the signal is sent; by default SIGTERM would simply end the test process.
    const TerminationWatch termination;
    StartupController controller(m_session, nullptr, m_window);
    controller.MainWindowCreated("/opt/Vistrello/vistrello");
    controller.StartHeartbeat();
    // Fires once the loop runs, so the signal arrives inside exec.
    QTimer::singleShot(0, [] { ::kill(::getpid(), SIGTERM); });
    // Should the signal be lost, end anyway so the test fails instead of hanging.
    QTimer::singleShot(10000, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    const platform::IniFile startup(m_session.SystemFolder() + "Startup.ini");
    // The default of -1 tells a missing key from a written 0.
    EXPECT_EQ(startup.ReadInteger("StartUp", "Value", -1), 0);
    EXPECT_EQ(startup.ReadInteger("StartUp", "ClosedCorrectly", -1), 1);
}

} // namespace

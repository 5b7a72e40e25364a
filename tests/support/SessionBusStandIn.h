#pragma once
// A private D-Bus session bus and small stand-in services on it that record
// what they receive, for desktops whose real services cannot run here.

#include <functional>
#include <gio/gio.h>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace testsupport {

class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    const std::string& Address() const { return m_address; }

private:
    pid_t m_pid = 0;
    std::string m_address;
};

struct ReceivedCall {
    std::string Method;
    std::shared_ptr<GVariant> Parameters;
};

class StandInService {
public:
    // Answers a call: the reply tuple (floating), or null to answer with an error.
    using Handler = std::function<GVariant*(const std::string& method, GVariant* parameters)>;

    // Owns `busName` on the bus and serves `objectPath` with the interfaces
    // of `introspectionXml`, on a thread of its own.
    StandInService(const std::string& busAddress, const std::string& busName, const std::string& objectPath,
        const std::string& introspectionXml, Handler handler);
    ~StandInService();

    std::vector<ReceivedCall> Calls() const;

private:
    void Serve(const std::string& busAddress, const std::string& busName, const std::string& objectPath,
        const std::string& introspectionXml);
    static void OnMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
        GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self);

    Handler m_handler;
    mutable std::mutex m_mutex;
    std::vector<ReceivedCall> m_calls;
    GDBusConnection* m_connection = nullptr;
    GMainContext* m_context = nullptr;
    GMainLoop* m_loop = nullptr;
    std::thread m_thread;
};

} // namespace testsupport

/*
 * Starts a dbus-daemon for the test alone and puts a recording service on it. The service runs a
 * GLib main loop on its own thread: the constructor starts that thread and waits on a promise
 * until the object and the bus name are requested or setup has failed. After that OnMethodCall, on
 * the service thread, adds to the call list that Calls copies on the test's thread, with a mutex
 * between them. The handler runs on the service thread too.
 */
#include "tests/support/SessionBusStandIn.h"

#include "tests/support/Process.h"

#include <future>
#include <stdexcept>
#include <unistd.h>

namespace testsupport {

PrivateSessionBus::PrivateSessionBus()
{
    int fd = -1;
    m_pid = StartProcess({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"}, {}, &fd);
    m_address = ReadLine(fd, 20000);
    ::close(fd);
    if (m_address.empty()) {
        // A constructor that throws gets no destructor call, so the daemon has to be stopped here.
        StopProcess(m_pid);
        throw std::runtime_error("dbus-daemon did not start");
    }
}

PrivateSessionBus::~PrivateSessionBus() { StopProcess(m_pid); }

StandInService::StandInService(const std::string& busAddress, const std::string& busName,
    const std::string& objectPath, const std::string& introspectionXml, Handler handler)
    : m_handler(std::move(handler))
{
    m_context = g_main_context_new();
    m_loop = g_main_loop_new(m_context, FALSE);
    std::promise<void> ready;
    auto started = ready.get_future();
    m_thread = std::thread([&, busAddress, busName, objectPath, introspectionXml] {
        // GDBus delivers an object's calls to the context that is the thread's default when the
        // object is registered, so this must come before Serve.
        g_main_context_push_thread_default(m_context);
        try {
            Serve(busAddress, busName, objectPath, introspectionXml);
        } catch (...) {
            ready.set_exception(std::current_exception());
            g_main_context_pop_thread_default(m_context);
            return;
        }
        ready.set_value();
        g_main_loop_run(m_loop);
        g_main_context_pop_thread_default(m_context);
    });
    try {
        started.get();
    } catch (...) {
        // The thread has already left its function after a failed Serve, but it is still joinable,
        // and destroying a joinable std::thread ends the program.
        m_thread.join();
        throw;
    }
}

void StandInService::Serve(const std::string& busAddress, const std::string& busName, const std::string& objectPath,
    const std::string& introspectionXml)
{
    GError* error = nullptr;
    GDBusConnection* connection = m_connection = g_dbus_connection_new_for_address_sync(busAddress.c_str(),
        static_cast<GDBusConnectionFlags>(
            G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (connection == nullptr)
        throw std::runtime_error("stand-in cannot reach the bus");
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(introspectionXml.c_str(), &error);
    if (node == nullptr)
        throw std::runtime_error("bad introspection XML");
    static const GDBusInterfaceVTable vtable = {&StandInService::OnMethodCall, nullptr, nullptr, {}};
    for (GDBusInterfaceInfo** i = node->interfaces; *i != nullptr; ++i)
        g_dbus_connection_register_object(connection, objectPath.c_str(), *i, &vtable, this, nullptr, nullptr);
    g_dbus_node_info_unref(node);
    // The name is requested after the objects are registered, so a client that sees the name
    // appear finds the object already there.
    GVariant* reply = g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
        "org.freedesktop.DBus", "RequestName", g_variant_new("(su)", busName.c_str(), 4u), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    if (reply == nullptr)
        throw std::runtime_error("stand-in cannot own " + busName);
    g_variant_unref(reply);
}

void StandInService::OnMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
    GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self)
{
    auto* service = static_cast<StandInService*>(self);
    {
        // The lock covers the list alone and is released before the handler runs, so a handler may
        // itself use Calls. The extra reference keeps the parameters alive after the invocation is
        // finished.
        std::lock_guard lock(service->m_mutex);
        service->m_calls.push_back({method, std::shared_ptr<GVariant>(g_variant_ref(parameters), &g_variant_unref)});
    }
    if (GVariant* reply = service->m_handler(method, parameters))
        g_dbus_method_invocation_return_value(invocation, reply);
    else
        g_dbus_method_invocation_return_dbus_error(invocation, "org.example.StandIn.Error", "refused");
}

StandInService::~StandInService()
{
    // Queued on the loop's context instead of quitting directly: a quit that came before
    // g_main_loop_run would be lost, while a queued one is dispatched as soon as the loop turns.
    g_main_context_invoke(
        m_context, [](gpointer loop) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
        },
        m_loop);
    m_thread.join();
    // Closed after the join, when nothing dispatches calls to this object any more.
    if (m_connection != nullptr) {
        g_dbus_connection_close_sync(m_connection, nullptr, nullptr);
        g_object_unref(m_connection);
    }
    g_main_loop_unref(m_loop);
    g_main_context_unref(m_context);
}

std::vector<ReceivedCall> StandInService::Calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

} // namespace testsupport

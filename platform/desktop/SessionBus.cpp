/*
 * Opens a private connection to the session bus, makes blocking method calls over it and closes it
 * on destruction. Failures to connect or to call arrive as a GError, whose text TakeMessage copies
 * before freeing it, so callers have only DesktopError to handle.
 */
#include "platform/desktop/SessionBus.h"

namespace platform {

namespace {

constexpr int kCallTimeoutMs = 10000;

std::string TakeMessage(GError* error)
{
    std::string message = error != nullptr ? error->message : "unknown error";
    if (error != nullptr)
        g_error_free(error);
    return message;
}

} // namespace

SessionBus::SessionBus(const SessionEnvironment& env)
{
    GError* error = nullptr;
    std::string address;
    if (const auto it = env.find("DBUS_SESSION_BUS_ADDRESS"); it != env.end() && !it->second.empty()) {
        address = it->second;
    } else {
        // With no usable address in the environment GIO looks one up, and its string must be freed
        // here.
        gchar* found = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (found == nullptr)
            throw DesktopError("no session bus: " + TakeMessage(error));
        address = found;
        g_free(found);
    }
    // Unlike g_bus_get_sync this makes an unshared connection, so closing it in the destructor
    // cannot cut off other users of the bus in this process.
    m_connection = g_dbus_connection_new_for_address_sync(address.c_str(),
        static_cast<GDBusConnectionFlags>(
            G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (m_connection == nullptr)
        throw DesktopError("cannot reach the session bus: " + TakeMessage(error));
}

SessionBus::~SessionBus()
{
    g_dbus_connection_close_sync(m_connection, nullptr, nullptr);
    g_object_unref(m_connection);
}

VariantPtr SessionBus::Call(const char* service, const char* objectPath, const char* interfaceName, const char* method,
    GVariant* parameters, const char* replyType)
{
    GError* error = nullptr;
    // A reply of another type than replyType also comes back as an error.
    GVariant* reply = g_dbus_connection_call_sync(m_connection, service, objectPath, interfaceName, method, parameters,
        G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
    if (reply == nullptr)
        throw DesktopError(std::string(service) + " " + method + ": " + TakeMessage(error));
    return VariantPtr(reply);
}

} // namespace platform

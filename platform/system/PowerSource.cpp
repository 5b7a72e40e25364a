/*
 * Asks UPower over the system bus whether the machine runs on battery. Connect keeps a connection
 * once a first question has been answered, and OnBattery repeats that question on it. Each
 * question blocks the calling thread until the reply, an error or the timeout.
 */
#include "platform/system/PowerSource.h"

#include <gio/gio.h>

#include <optional>

namespace platform {

namespace {

// A reply comes at once or UPower is not there to give one.
constexpr int kCallTimeoutMs = 500;

// OnBattery as UPower says it; nothing when it does not answer.
std::optional<bool> AskOnBattery(GDBusConnection* connection)
{
    GError* error = nullptr;
    // NO_AUTO_START keeps the question from launching the service when it is not running.
    GVariant* reply = g_dbus_connection_call_sync(connection, "org.freedesktop.UPower", "/org/freedesktop/UPower",
        "org.freedesktop.DBus.Properties", "Get", g_variant_new("(ss)", "org.freedesktop.UPower", "OnBattery"),
        G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, &error);
    if (reply == nullptr) {
        g_clear_error(&error);
        return std::nullopt;
    }
    // The reply is a tuple around a variant. Unpacking "v" gives a new reference, so value and
    // reply are both released below.
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    std::optional<bool> onBattery;
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN))
        onBattery = g_variant_get_boolean(value) != FALSE;
    g_variant_unref(value);
    g_variant_unref(reply);
    return onBattery;
}

} // namespace

std::unique_ptr<UPowerSource> UPowerSource::Connect()
{
    GError* error = nullptr;
    GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
    if (connection == nullptr) {
        g_clear_error(&error);
        return nullptr;
    }
    // This tests whether an answer came, not what it was: a false answer still connects.
    if (!AskOnBattery(connection)) {
        g_object_unref(connection);
        return nullptr;
    }
    return std::unique_ptr<UPowerSource>(new UPowerSource(connection));
}

UPowerSource::~UPowerSource()
{
    g_object_unref(m_connection);
}

bool UPowerSource::OnBattery()
{
    return AskOnBattery(m_connection).value_or(false);
}

} // namespace platform

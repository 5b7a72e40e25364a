#pragma once
// Method calls on the session bus through GDBus, each over a connection of
// its own to the bus the environment names (DBUS_SESSION_BUS_ADDRESS, else
// the default session bus), so no state lingers between changes.

#include "platform/desktop/DesktopSession.h"

#include <gio/gio.h>
#include <memory>
#include <string>

namespace platform {

struct GVariantUnref {
    void operator()(GVariant* v) const { g_variant_unref(v); }
};
using VariantPtr = std::unique_ptr<GVariant, GVariantUnref>;

class SessionBus {
public:
    // Throws DesktopError when the bus cannot be reached.
    explicit SessionBus(const SessionEnvironment& env);
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    // Calls a method (the floating `parameters` are consumed) and returns its
    // reply of `replyType`. Throws DesktopError with the service's message.
    VariantPtr Call(const char* service, const char* objectPath, const char* interfaceName, const char* method,
        GVariant* parameters, const char* replyType);

private:
    GDBusConnection* m_connection = nullptr;
};

} // namespace platform

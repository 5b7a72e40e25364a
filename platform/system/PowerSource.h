#pragma once
// Whether the machine runs on battery, as UPower tells it on the system bus
// (its OnBattery property). Asked afresh each time: nothing is cached.

#include <memory>

typedef struct _GDBusConnection GDBusConnection;

namespace platform {

class UPowerSource {
public:
    // Null where there is no system bus or no UPower on it.
    static std::unique_ptr<UPowerSource> Connect();
    ~UPowerSource();
    UPowerSource(const UPowerSource&) = delete;
    UPowerSource& operator=(const UPowerSource&) = delete;

    // False as well when UPower does not answer.
    bool OnBattery();

private:
    explicit UPowerSource(GDBusConnection* connection) : m_connection(connection) {}
    GDBusConnection* m_connection;
};

} // namespace platform

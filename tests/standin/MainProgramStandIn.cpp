// Stands in for the main program in end-to-end and widget tests: appends one
// line, "started" and its parameters, to "<its own path>.started", and ends.
// With VISTRELLO_STANDIN_SYSTEM naming a System folder it first goes through
// the real start-up handshake there, as a restarted program would, and adds
// what it found ("claimed", "forwarded") and a copy of the list file as it
// was at that moment ("<its own path>.Files.vrl").

#include "main/logic/Startup.h"
#include "platform/system/TickCount.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    const std::string self = argv[0];
    std::ofstream record(self + ".started", std::ios::app);
    record << "started";
    for (int i = 1; i < argc; ++i)
        record << ' ' << argv[i];
    if (const char* system = std::getenv("VISTRELLO_STANDIN_SYSTEM")) {
        std::error_code ignored;
        std::filesystem::copy_file(std::string(system) + "Files.vrl", self + ".Files.vrl",
            std::filesystem::copy_options::overwrite_existing, ignored);
        StartupSession session(system, platform::TickCount);
        const auto outcome = session.Handshake(false, 0);
        record << (outcome == HandshakeOutcome::Forwarded ? " forwarded" : " claimed");
    }
    record << '\n';
    return 0;
}

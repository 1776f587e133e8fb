// Line bytes into tvhost's command handling, logged on as the super user, over a scratch
// drive: whatever arrives, nothing outside it is touched and nothing crashes.
#include "host_session.h"
#include "wire.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace telvora::tvhost;
    static const std::filesystem::path root = [] {
        auto p =
            std::filesystem::temp_directory_path() / ("fuzz_tvhost." + std::to_string(getpid()));
        std::filesystem::create_directories(p / "SUB");
        return p;
    }();
    static HostDisk disk = [] {
        HostDisk d;
        d.map('C', root);
        return d;
    }();
    HostSettings s;
    HostSession session(disk, s, DosPath{2, {}});
    const std::uint8_t logon[] = {'P', 0};
    session.feed(frameBytes(wire::kLogon, 0, logon));
    session.takeOutput();
    session.feed({data, size});
    for (int i = 0; i < 8; ++i) {
        session.tick();
        session.feed(std::vector<std::uint8_t>{wire::ACK});
    }
    session.takeOutput();
    return 0;
}

// libFuzzer target: any bytes as AT commands to the software modem (time going on between
// chunks) and as modem answers to the dialer through every phase; neither may grow
// without bound or leave the dialer's states.
#include "comm/modem_dialer.h"
#include "comm/modem_sim/hayes_modem.h"

#include <cstdlib>

using namespace telvora::comm;

namespace {

class QuietHost : public DialerHost {
public:
    void sendToLine(std::span<const std::uint8_t>) override {}
    void status(int, const std::string&) override {}
    void message(int) override {}
    void setLineSpeed(int) override {}
    bool claimLine(LineOwner*) override { return true; }
    void releaseLine(LineOwner*, std::span<const std::uint8_t>) override {}
    void connected(int) override {}
    void disconnect(int) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    modem::HayesModem m;
    m.ring();
    for (std::size_t i = 0; i < size; i += 7) {
        m.fromComputer({data + i, std::min<std::size_t>(7, size - i)});
        m.advance(data[i] * 10);
        if (m.takeOutput().size() > 4 * size + 4096) std::abort();
    }

    QuietHost host;
    ModemProfile p;
    p.resultCodes = {0, 7, 4, 6, 1, std::nullopt, 5, 10, std::nullopt, 11, 13, 16};
    p.redialEnabled = true;
    p.redialAttempts = 3;
    p.disconnect = "+++ATH0^M";
    ModemDialer d(host, p, {"5551234", "9,", size % 2 == 1, false});
    d.start();
    for (std::size_t i = 0; i < size; i += 5) {
        d.take({data + i, std::min<std::size_t>(5, size - i)});
        for (int t = 0; t < data[i] % 60; ++t)
            d.tick(data[i] & 1);
        if (data[i] == 0x55) d.stop();
    }
    return 0;
}

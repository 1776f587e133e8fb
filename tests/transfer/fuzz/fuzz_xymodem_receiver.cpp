// libFuzzer target: any bytes from the line into the XModem/YModem receiver of each
// protocol, with time passing between pieces and silence at the end.
#include "transfer/xymodem_receiver.h"

#include "engine_drive.h"

using namespace telvora;
using namespace telvora::transfer;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    static const Protocol kProtocols[] = {Protocol::XModem, Protocol::XModem1k, Protocol::XModemCrc,
                                          Protocol::YModem, Protocol::YModemG};
    const Protocol p = kProtocols[data[0] % 5];
    test::MemoryLink link;
    link.limit = (data[0] & 0x80) ? 7 : SIZE_MAX; // a line that takes little at a time
    test::MemorySink sink;
    test::RecordingReporter reporter;
    xy::Receiver r(p, link, sink, reporter);
    if (!r.start("X.BIN")) return 0;
    std::span<const std::uint8_t> input(data + 2, size - 2);
    test::driveReceiver(r, link, sink, data[1], input);
    if (sink.files.size() > input.size() / 128 + 1) std::abort(); // a file per block 0 at most
    return 0;
}

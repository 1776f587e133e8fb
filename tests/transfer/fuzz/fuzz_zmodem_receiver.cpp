// libFuzzer target: any bytes from the line into the ZModem receiver (16- or 32-bit CRC
// offered, with or without a break for the attention string), with time passing between
// pieces and silence at the end.
#include "transfer/zmodem/zmodem_receiver.h"

#include "engine_drive.h"

using namespace telvora;
using namespace telvora::transfer;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    zmodem::Options o;
    o.crc32 = (data[0] & 1) != 0;
    int breaks = 0;
    if (data[0] & 2) o.lineBreak = [&breaks](bool on) { breaks += on ? 1 : -1; };
    test::MemoryLink link;
    link.limit = (data[0] & 0x80) ? 7 : SIZE_MAX;
    test::MemorySink sink;
    test::RecordingReporter reporter;
    zmodem::Receiver r(link, sink, reporter, o);
    std::span<const std::uint8_t> input(data + 2, size - 2);
    test::driveReceiver(r, link, sink, data[1], input);
    if (breaks < 0 || breaks > 1) std::abort(); // every break ends, none ends twice
    if (r.finished() && breaks != 0) std::abort();
    if (r.progress().bytesDone > input.size()) std::abort(); // nothing resumes here
    return 0;
}

// libFuzzer target: any text through control notation and any bytes through the line
// monitor's histories in both forms.
#include "comm/control_notation.h"
#include "comm/line_monitor.h"

#include <cstdlib>
#include <string_view>

using namespace telvora::comm;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ExpandedText e = ExpandControlNotation(text);
    if (e.breakNotation && !e.bytes.empty()) std::abort();
    if (e.bytes.size() > size) std::abort();

    LineMonitor m;
    m.setStripBit8(size % 2 == 0);
    for (std::size_t i = 0; i < size; ++i)
        (i % 3 ? m.received(data[i]) : m.sent(data[i]));
    m.setMode(MonitorMode::Hex);
    if (m.receivedLine().size() > 80 || m.sentLine().size() > 80) std::abort();
    (void)MonitorVisiblePart(m.receivedLine(), static_cast<int>(size % 100) - 10,
                             static_cast<int>(size % 90));
    return 0;
}

// libFuzzer target: any 2103-byte image (and any typed password after it) through the
// codec, the password check, the range-checked reads and the name=value text form.
#include "session/field_text.h"
#include "session/session_codec.h"
#include "session/session_limits.h"
#include "session/session_password.h"

#include <algorithm>
#include <cstdlib>
#include <string>

using namespace telvora::session;

// The first bytes fill the 2103-byte image, and the image is zero-padded when the input is
// shorter. Any bytes past the image are taken as the typed password.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    RecordBytes image{};
    std::copy_n(data, std::min(size, image.size()), image.begin());
    const SessionRecord r = DecodeSessionRecord(image);
    // Encoding the decoded record must give back the same image byte for byte. abort() is how the
    // fuzzer is told of a failure.
    if (EncodeSessionRecord(r) != image) std::abort();

    auto within = [](int v, int count) {
        if (v < 0 || v >= count) std::abort();
    };
    within(PortIndex(r), kPortCount);
    within(BaudIndex(r), kBaudCount);
    within(Emulation(r), kEmulationCount);
    within(Protocol(r), kProtocolCount);
    within(ModemType(r), kModemTypeCount);
    within(CommBufferSize(r), kBufferSizeCount);
    within(ScrollPages(r), kScrollPagesCount);
    within(FkeyCtrlSet(r), kFkeySets);
    within(SessionTypeOf(r), kSessionTypeCount);
    // Tab widths run from 1 to kMaxTabWidth, so one is subtracted to check them as an index.
    within(TabWidth(r) - 1, kMaxTabWidth);
    within(PhoneEntryCount(r), 32768);
    // The colour count runs from 2 to 256 and is taken from the first byte: 0 gives 2, 254 gives
    // 256, 255 gives 2 again.
    const int colors = 2 + image[0] % 255;
    const ColorIndexes c = SessionColors(r, colors);
    for (int v : {c.screen, c.chr, c.bold, c.blink})
        within(v, colors);

    // Every field is printed from the record and parsed back into a copy. Parse errors are
    // ignored, because here only crashes and aborts count.
    SessionRecord edited = r;
    for (const FieldInfo& f : SessionFields()) {
        std::string error;
        ParseField(f, FormatField(f, r), edited, error);
    }

    // When the input is no longer than the image, the typed password is empty.
    const std::string typed(reinterpret_cast<const char*>(data) + std::min(size, image.size()),
                            size - std::min(size, image.size()));
    RecordBytes check = image;
    CheckSessionPassword(check, typed);
    return 0;
}

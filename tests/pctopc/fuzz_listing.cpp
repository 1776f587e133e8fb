// Listing text from the remote into the parser and the local-name check.
#include "pctopc/listing.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace telvora::pctopc;
    const Listing l = parseListing({data, size});
    for (const auto& f : l.files)
        (void)isPlainName(f);
    for (const auto& d : l.subdirs)
        (void)isPlainName(d);
    (void)formatListing(l);
    return 0;
}

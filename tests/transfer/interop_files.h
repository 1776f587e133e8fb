// Files for the lrzsz interop tests: every edge size, 1 MB of random data and a run of
// escape-heavy bytes, and the check for XModem's padded files.
#pragma once
#include "peer_rig.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

namespace telvora::test {

inline std::string randomData(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s)
        c = static_cast<char>(rng());
    return s;
}

// Bytes that protocols and terminals treat specially, over and over.
inline std::string escapeHeavy(std::size_t n) {
    const std::string special = "\x18\x11\x13\x10\x01\x02\x04\x06\x15\x7f\xff\x8d\x0d\x0a\x00"
                                "C G+++";
    std::string s;
    while (s.size() < n)
        s += special;
    s.resize(n);
    return s;
}

struct SizeCase {
    std::string name;
    std::string data;
};

// Every edge size, and with big = true also 1 MB of random and 70 KB of escape-heavy data.
inline std::vector<SizeCase> sizeCases(bool big) {
    std::vector<SizeCase> v;
    for (std::size_t n : {0, 1, 127, 128, 129, 1023, 1024, 1025})
        v.push_back({"f" + std::to_string(n) + ".bin", randomData(n, static_cast<unsigned>(n))});
    if (big) {
        v.push_back({"random1m.bin", randomData(1 << 20, 42)});
        v.push_back({"escapes.bin", escapeHeavy(70000)});
    }
    if (const char* only = std::getenv("TELVORA_INTEROP_ONLY")) // to rerun one case
        std::erase_if(v, [&](const SizeCase& c) { return c.name != only; });
    return v;
}

// XModem pads the last block; what precedes the padding must be the file.
inline void expectPadded(const std::string& got, const std::string& data, char pad) {
    ASSERT_GE(got.size(), data.size());
    EXPECT_EQ(got.substr(0, data.size()), data);
    EXPECT_LT(got.size() - data.size(), 1024u);
    EXPECT_EQ(got.find_first_not_of(pad, data.size()), std::string::npos);
}

// Result code of a transfer we sent to lrzsz rx: 0, or 246 when rx's last ACK (of our
// EOT) never reached us. rx empties its line as it exits (TCIOFLUSH), which can throw the
// ACK away before it is delivered on a pty; the sender then ends after its 20-second wait
// without a message, as it must when the EOT goes unanswered. The file is checked apart.
inline void expectSentToRx(std::uint8_t code) {
    EXPECT_TRUE(code == 0 || code == 246) << "result code " << int(code);
}

} // namespace telvora::test

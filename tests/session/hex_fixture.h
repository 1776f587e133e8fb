// Loads a byte fixture written out by hand as hex: "@OFFSET" marks (decimal, checked
// against the bytes read so far), hex bytes, "NN*COUNT" runs, "#" comments.
#pragma once
#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace telvora::test {

inline std::vector<std::uint8_t> LoadHexFixture(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::vector<std::uint8_t> out;
    std::string line;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string w;
        while (words >> w) {
            if (w[0] == '@') {
                if (std::stoul(w.substr(1)) != out.size())
                    throw std::runtime_error(path + ": " + w + " but " +
                                             std::to_string(out.size()) + " bytes so far");
                continue;
            }
            const auto star = w.find('*');
            const auto byte = static_cast<std::uint8_t>(std::stoul(w.substr(0, star), nullptr, 16));
            const std::size_t count =
                star == std::string::npos ? 1 : std::stoul(w.substr(star + 1));
            out.insert(out.end(), count, byte);
        }
    }
    return out;
}

inline std::string SessionFixture(const std::string& name) {
    return std::string(TELVORA_SOURCE_DIR) + "/tests/session/fixtures/" + name;
}

} // namespace telvora::test

/*
 * Parses and builds help topic files. parse reads the index from the first kTopicHeaderBytes bytes
 * and slices the title list and each topic's text from the whole file, keeping as many texts as
 * titles. buildTopicFile writes the same layout, placing the data right after a minimal header.
 */
#include "shell/topic_file.h"

#include <algorithm>

namespace telvora::shell {
namespace {

std::optional<std::uint16_t> word(std::span<const std::uint8_t> b, std::size_t at) {
    if (at + 2 > b.size()) return std::nullopt;
    // Little-endian: the bytes 0x34 0x12 give 0x1234.
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// The bytes [offset, offset + length) when they lie inside the file.
std::optional<std::span<const std::uint8_t>> slice(std::span<const std::uint8_t> b,
                                                   std::size_t offset, std::size_t length) {
    // Written as a subtraction so that offset + length cannot wrap around.
    if (offset > b.size() || length > b.size() - offset) return std::nullopt;
    return b.subspan(offset, length);
}

// Stores only the low 16 bits of v, low byte first.
void putWord(std::vector<std::uint8_t>& out, std::size_t at, std::size_t v) {
    out[at] = static_cast<std::uint8_t>(v & 0xff);
    out[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xff);
}

} // namespace

std::optional<TopicFile> TopicFile::parse(std::span<const std::uint8_t> file) {
    const auto header = file.first(std::min(file.size(), kTopicHeaderBytes));
    auto count = word(header, 0);
    if (!count) return std::nullopt;
    // The index must fit in the header: at most (2000 - 2) / 4 - 1 topics.
    const std::size_t n = std::min<std::size_t>(*count, (kTopicHeaderBytes - 2) / 4 - 1);
    auto entry = [&](std::size_t k) -> std::optional<std::span<const std::uint8_t>> {
        auto off = word(header, 2 + 4 * k), len = word(header, 4 + 4 * k);
        if (!off || !len) return std::nullopt;
        return slice(file, *off, *len);
    };
    auto list = entry(0);
    if (!list) return std::nullopt;
    TopicFile t;
    std::size_t at = 0;
    // Stops early at a record that runs past the list, so titles_ may hold fewer titles than the
    // count says.
    for (std::size_t k = 0; k < n; ++k) {
        auto len = word(*list, at);
        if (!len) break;
        auto title = slice(*list, at + 2, *len);
        if (!title) break;
        t.titles_.emplace_back(title->begin(), title->end());
        at += 2 + *len;
    }
    for (std::size_t k = 1; k <= t.titles_.size(); ++k) {
        auto text = entry(k);
        // A text entry that points outside the file gives an empty text, which keeps texts_ as
        // long as titles_.
        t.texts_.emplace_back(text ? std::string(text->begin(), text->end()) : std::string());
    }
    return t;
}

std::string TopicFile::text(int k) const {
    if (texts_.empty()) return {};
    // With 3 topics, k = 0 shows topic 1 and k = 9 shows topic 3.
    const int i = std::clamp(k, 1, topicCount()) - 1;
    return texts_[i].substr(0, kTopicTextMax);
}

int TopicFile::topicForContext(int context) const {
    return std::clamp(context, 1, std::max(1, topicCount()));
}

std::vector<std::uint8_t> buildTopicFile(const std::vector<std::string>& titles,
                                         const std::vector<std::string>& texts) {
    const std::size_t n = titles.size();
    // For example, titles {"A"} and texts {"x"} give a 10-byte header, the list 01 00 'A' at
    // offset 10 and the text at offset 13, 14 bytes in all.
    std::vector<std::uint8_t> out(2 + 4 * (n + 1), 0);
    putWord(out, 0, n);
    auto append = [&](std::size_t k, const std::string& bytes) {
        putWord(out, 2 + 4 * k, out.size());
        putWord(out, 4 + 4 * k, bytes.size());
        out.insert(out.end(), bytes.begin(), bytes.end());
    };
    std::string list;
    for (const auto& t : titles) {
        list.push_back(static_cast<char>(t.size() & 0xff));
        list.push_back(static_cast<char>((t.size() >> 8) & 0xff));
        list += t;
    }
    append(0, list);
    for (std::size_t k = 0; k < n; ++k)
        append(k + 1, k < texts.size() ? texts[k] : "");
    return out;
}

} // namespace telvora::shell

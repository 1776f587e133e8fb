// Help files that macros bring along, read by the built-in topic viewer: a 16-bit topic
// count N, then N + 1 index entries of two 16-bit words (file offset, length), little-
// endian. Entry 0 points to the titles (N records: a 16-bit length and that many bytes);
// entry k points to the text of topic k. Only the first 2000 bytes hold the header. Every
// count, offset and length is checked against the file, so a damaged file shows less,
// never more.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace telvora::shell {

inline constexpr std::size_t kTopicHeaderBytes = 2000;
// The viewer's work buffer: a topic's text is cut to this.
inline constexpr std::size_t kTopicTextMax = 250;

class TopicFile {
public:
    // Parses the whole file's bytes; nothing when even the count or the title list is
    // unusable.
    static std::optional<TopicFile> parse(std::span<const std::uint8_t> file);

    int topicCount() const { return static_cast<int>(titles_.size()); }
    const std::vector<std::string>& titles() const { return titles_; }
    // The text of topic k (1..count; others are clamped), cut to kTopicTextMax bytes.
    std::string text(int k) const;
    // The topic a help context opens: cut to the count, at least 1.
    int topicForContext(int context) const;

private:
    std::vector<std::string> titles_;
    std::vector<std::string> texts_;
};

// Serialises titles and texts in the same layout (tests and tools write help files).
std::vector<std::uint8_t> buildTopicFile(const std::vector<std::string>& titles,
                                         const std::vector<std::string>& texts);

} // namespace telvora::shell

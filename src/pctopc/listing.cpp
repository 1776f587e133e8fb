/*
 * Turns the ListDirectory text into a Listing and back, and decides which remote names may be used
 * as local names. Parsing runs one Cursor through the text section by section, directory,
 * subdirectories, drives, files, and each step picks up just after the "~" the previous one
 * consumed.
 */
#include "pctopc/listing.h"

#include <algorithm>

namespace telvora::pctopc {

namespace {

constexpr std::uint8_t kSectionEnd = '~';
constexpr std::uint8_t kEntryEnd = 13;

class Cursor {
public:
    // Bytes past kListingMax are never seen; a section cut off there ends the parse, and the
    // sections after it stay empty.
    explicit Cursor(std::span<const std::uint8_t> t)
        : t_(t.first(std::min(t.size(), kListingMax))) {}
    bool atEnd() const { return at_ >= t_.size(); }
    // Bytes up to (not including) stop; the stop byte is consumed.
    std::string until(std::uint8_t stop) {
        std::string s;
        while (!atEnd() && t_[at_] != stop)
            s.push_back(static_cast<char>(t_[at_++]));
        if (!atEnd()) ++at_;
        return s;
    }
    // Entries each ended by CR, up to the section's "~".
    std::vector<std::string> entries() {
        std::vector<std::string> v;
        while (!atEnd() && t_[at_] != kSectionEnd) {
            std::string name;
            while (!atEnd() && t_[at_] != kEntryEnd)
                name.push_back(static_cast<char>(t_[at_++]));
            if (!atEnd()) ++at_;
            // Empty entries, such as a doubled CR, are skipped rather than kept as blank names.
            if (!name.empty() && name.size() <= kRemoteNameMax) v.push_back(std::move(name));
        }
        if (!atEnd()) ++at_;
        return v;
    }

private:
    std::span<const std::uint8_t> t_;
    std::size_t at_ = 0;
};

} // namespace

Listing parseListing(std::span<const std::uint8_t> text) {
    Cursor c(text);
    Listing l;
    // The directory is capped at 255 characters.
    l.directory = c.until(kSectionEnd).substr(0, 255);
    l.subdirs = c.entries();
    // Each byte is one drive number, 0 = A, so byte 2 is C; anything from 26 up, and high bytes
    // where char is signed, is dropped.
    for (const char d : c.until(kSectionEnd))
        if (d >= 0 && d < 26) l.drives.push_back(d);
    l.files = c.entries();
    return l;
}

std::string formatListing(const Listing& l) {
    std::string t = l.directory + "~";
    for (const auto& d : l.subdirs)
        t += d + "\r";
    t += "~";
    for (const int d : l.drives)
        t.push_back(static_cast<char>(d));
    t += "~";
    for (const auto& f : l.files)
        t += f + "\r";
    t += "~";
    return t;
}

bool isPlainName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7f;
    });
}

} // namespace telvora::pctopc

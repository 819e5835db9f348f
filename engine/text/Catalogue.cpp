/*
 * Reads compiled gettext catalogues and looks texts up by their ids. Load gathers a file's bytes
 * and hands them to Parse, which settles the byte order from the magic number and then walks the
 * id and text tables in step. Entries are copied out of the input, so a catalogue outlives the
 * bytes it came from. A failure gives an empty optional, with the reason in the error string if
 * the caller passed one.
 */
#include "engine/text/Catalogue.h"

#include <cstdint>
#include <fstream>

namespace mirabelto {
namespace {
constexpr std::uint32_t MAGIC = 0x950412de;

struct Reader {
    std::string_view bytes;
    bool swapped = false;

    bool u32(std::size_t at_, std::uint32_t& out_) const {
        // Subtracting after the first test avoids the wrap that at_ + 4 could have near the top of
        // the range.
        if (at_ > bytes.size() || bytes.size() - at_ < 4) return false;
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at_);
        out_ =
            swapped
                ? (std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3])
                : (std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0]);
        return true;
    }
    // The string of table entry `index_` of the table at `table_`: a length and an offset.
    bool string(std::uint32_t table_, std::uint32_t index_, std::string_view& out_) const {
        std::uint32_t length = 0, offset = 0;
        // Entries are 8 bytes apart: entry 3 of a table at 28 has its length at 52 and its offset
        // at 56.
        const std::size_t at = std::size_t(table_) + std::size_t(index_) * 8;
        if (!u32(at, length) || !u32(at + 4, offset)) return false;
        // The extra byte is the closing NUL, which must lie inside the file too.
        if (offset > bytes.size() || bytes.size() - offset < std::size_t(length) + 1) return false;
        if (bytes[std::size_t(offset) + length] != '\0') return false;
        out_ = bytes.substr(offset, length);
        return true;
    }
};

bool fail(std::string* error_, const std::string& why_) {
    if (error_) *error_ = why_;
    return false;
}
}  // namespace

std::optional<Catalogue> Catalogue::Parse(std::string_view bytes_, std::string* error_) {
    Reader r{bytes_};
    std::uint32_t magic = 0, revision = 0, count = 0, ids = 0, texts = 0;
    if (!r.u32(0, magic)) return fail(error_, "too short for a catalogue"), std::nullopt;
    if (magic != MAGIC) {
        // The first read assumed little-endian. A big-endian file shows its magic reversed, so it
        // is read again swapped, as are all later numbers.
        r.swapped = true;
        r.u32(0, magic);
        if (magic != MAGIC) return fail(error_, "not a compiled gettext catalogue"), std::nullopt;
    }
    if (!r.u32(4, revision) || !r.u32(8, count) || !r.u32(12, ids) || !r.u32(16, texts))
        return fail(error_, "the header is cut short"), std::nullopt;
    // The major revision sits in the upper 16 bits: 0 and 1 pass, while 0x20000 gives 2 and is
    // refused.
    if ((revision >> 16) > 1)
        return fail(error_, "unknown format revision " + std::to_string(revision)), std::nullopt;
    // Each entry takes 16 bytes of tables at the least, so a count past that is a lie.
    if (count > bytes_.size() / 16) return fail(error_, "more entries than the file holds"), std::nullopt;
    Catalogue c;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string_view id, text;
        if (!r.string(ids, i, id) || !r.string(texts, i, text))
            return fail(error_, "entry " + std::to_string(i) + " lies outside the file"), std::nullopt;
        // Plural entries hold their forms NUL-separated; the first is the singular.
        id = id.substr(0, id.find('\0'));
        text = text.substr(0, text.find('\0'));
        // The empty id carries the header. Untranslated entries are left out, so Find returns
        // nullptr for them.
        if (id.empty())
            c.m_header = std::string(text);
        else if (!text.empty())
            c.m_entries.emplace(std::string(id), std::string(text));
    }
    return c;
}

std::optional<Catalogue> Catalogue::Load(const std::string& file_, std::string* error_) {
    std::ifstream in(file_, std::ios::binary);
    if (!in) return fail(error_, "cannot read " + file_), std::nullopt;
    std::string bytes;
    char buf[4096];
    // The last, partly filled read fails yet still reports its bytes through gcount, so they are
    // kept.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        bytes.append(buf, std::size_t(in.gcount()));
        if (bytes.size() > MAX_FILE_BYTES)
            return fail(error_, file_ + " is too large for a catalogue"), std::nullopt;
    }
    std::string why;
    auto c = Parse(bytes, &why);
    if (!c) fail(error_, file_ + ": " + why);
    return c;
}

const std::string* Catalogue::Find(std::string_view id_) const {
    auto it = m_entries.find(std::string(id_));
    return it == m_entries.end() ? nullptr : &it->second;
}

std::string Catalogue::HeaderField(std::string_view name_) const {
    std::size_t at = 0;
    while (at < m_header.size()) {
        std::size_t end = m_header.find('\n', at);
        if (end == std::string::npos) end = m_header.size();
        std::string_view line(m_header.data() + at, end - at);
        // The colon must follow the name at once, so "Plural" does not match a "Plural-Forms:"
        // line.
        if (line.size() > name_.size() && line.substr(0, name_.size()) == name_ &&
            line[name_.size()] == ':') {
            line.remove_prefix(name_.size() + 1);
            while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
            return std::string(line);
        }
        at = end + 1;
    }
    return {};
}

}  // namespace mirabelto

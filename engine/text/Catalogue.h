// One language's texts: a compiled gettext catalogue (.mo, as msgfmt writes it from a PO file),
// read into memory. The game looks texts up by their message id, which for the game's own texts
// is a key ("home.start"), never the English wording.
//
// Read: either byte order, format revision 0 or 1; the header entry (empty id) is kept for its
// fields ("Language: ja"). A context (msgctxt) is part of the id as "context\x04id"; for a plural
// entry only the singular form is kept. Every offset and length is checked against the file: a cut
// or forged file is refused with a reason, never read past its end.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace mirabelto {

class Catalogue {
  public:
    static constexpr std::size_t MAX_FILE_BYTES = 8u << 20;

    static std::optional<Catalogue> Parse(std::string_view bytes_, std::string* error_);
    static std::optional<Catalogue> Load(const std::string& file_, std::string* error_);

    // The translation of `id_`, or nullptr when the catalogue has none (or an empty one).
    const std::string* Find(std::string_view id_) const;
    // A field of the header entry ("Language", "Content-Type"), empty when it has none.
    std::string HeaderField(std::string_view name_) const;
    const std::unordered_map<std::string, std::string>& entries() const { return m_entries; }

  private:
    std::unordered_map<std::string, std::string> m_entries;  // without the header
    std::string m_header;
};

}  // namespace mirabelto

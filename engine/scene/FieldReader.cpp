/*
 * Turns the JSON fields of one component into typed values. Each Read looks its key up through
 * find, checks the JSON type, and then either fills the output and returns true or logs through
 * Error and returns false. find also records each key asked for, so UnreadKeys, called after the
 * reads, can list what nobody wanted. References are read as text here and resolved later by the
 * deferred functions in the context.
 */
#include "engine/scene/FieldReader.h"

#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/assets/JsonFile.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"

namespace mirabelto {
namespace {
// Fields are stored as floats (see JsonFiniteFloat).
bool finiteFloat(const nlohmann::json& v_) {
    // Only the verdict matters here; the converted value is dropped.
    float ignored;
    return JsonFiniteFloat(v_, ignored);
}
}  // namespace

// The JSON node and the context are held by reference, so both must outlive the reader.
FieldReader::FieldReader(const nlohmann::json& fields_, NodeContext& context_, std::string where_)
    : m_fields(fields_), m_context(context_), m_where(std::move(where_)) {
    // Counts as read from the start, so UnreadKeys never lists it.
    m_read.insert("type");
}

// Does not mark the key as read: a field that is only tested with Has still turns up in
// UnreadKeys.
bool FieldReader::Has(const char* key_) const {
    return m_fields.is_object() && m_fields.contains(key_);
}

// The key is recorded before the look-up, so an absent or mistyped field counts as asked for too.
// The pointer leads into the caller's JSON and is null when the node is no object or lacks the
// key.
const nlohmann::json* FieldReader::find(const char* key_) {
    m_read.insert(key_);
    if (!m_fields.is_object()) return nullptr;
    auto it = m_fields.find(key_);
    return it == m_fields.end() ? nullptr : &*it;
}

const nlohmann::json* FieldReader::Raw(const char* key_) {
    return find(key_);
}

void FieldReader::Error(const std::string& message_) const {
    Log::Error(m_context.source + ": " + m_where + ": " + message_);
}

bool FieldReader::Read(const char* key_, float& out_) {
    const auto* v = find(key_);
    if (!v) return false;
    if (!JsonFiniteFloat(*v, out_)) {
        Error(std::string("field ") + key_ + " should be a number (within float range)");
        return false;
    }
    return true;
}

bool FieldReader::Read(const char* key_, int& out_) {
    const auto* v = find(key_);
    if (!v) return false;
    // A number written with a fraction, even 3.0, is a float to the JSON library and is refused.
    if (!v->is_number_integer()) {
        Error(std::string("field ") + key_ + " should be an integer");
        return false;
    }
    out_ = v->get<int>();
    return true;
}

bool FieldReader::Read(const char* key_, bool& out_) {
    const auto* v = find(key_);
    if (!v) return false;
    if (!v->is_boolean()) {
        Error(std::string("field ") + key_ + " should be true or false");
        return false;
    }
    out_ = v->get<bool>();
    return true;
}

bool FieldReader::Read(const char* key_, std::string& out_) {
    const auto* v = find(key_);
    if (!v) return false;
    if (!v->is_string()) {
        Error(std::string("field ") + key_ + " should be a text");
        return false;
    }
    out_ = v->get<std::string>();
    return true;
}

namespace {
// True for an array of min_ to max_ entries that are all finite floats. The callers rely on it
// before they index the array and call get<float>, which would throw on an entry that is not a
// number.
bool numbers(const nlohmann::json& v_, std::size_t min_, std::size_t max_) {
    if (!v_.is_array() || v_.size() < min_ || v_.size() > max_) return false;
    for (auto& e : v_)
        if (!finiteFloat(e)) return false;
    return true;
}

// Returns 0 to 15, or -1 for a character that is no hex digit.
int hexDigit(char c_) {
    if (c_ >= '0' && c_ <= '9') return c_ - '0';
    if (c_ >= 'a' && c_ <= 'f') return c_ - 'a' + 10;
    if (c_ >= 'A' && c_ <= 'F') return c_ - 'A' + 10;
    return -1;
}
}  // namespace

bool FieldReader::Read(const char* key_, Vec2& out_) {
    const auto* v = find(key_);
    if (!v) return false;
    if (!numbers(*v, 2, 2)) {
        Error(std::string("field ") + key_ + " should be [x, y]");
        return false;
    }
    out_ = {(*v)[0].get<float>(), (*v)[1].get<float>()};
    return true;
}

bool FieldReader::Read(const char* key_, Vec3& out_) {
    const auto* v = find(key_);
    if (!v) return false;
    if (!numbers(*v, 2, 3)) {
        Error(std::string("field ") + key_ + " should be [x, y] or [x, y, z]");
        return false;
    }
    // With two numbers z becomes 0; the value out_ held before is not kept.
    out_ = {(*v)[0].get<float>(), (*v)[1].get<float>(), v->size() > 2 ? (*v)[2].get<float>() : 0.0f};
    return true;
}

bool FieldReader::Read(const char* key_, Color& out_) {
    const auto* v = find(key_);
    if (!v) return false;
    // Numbers are taken as they are, with no clamping or scaling by 255; a missing alpha becomes
    // 1.
    if (numbers(*v, 3, 4)) {
        out_ = {(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>(),
                v->size() > 3 ? (*v)[3].get<float>() : 1.0f};
        return true;
    }
    // "#rrggbb" or "#rrggbbaa"
    if (v->is_string()) {
        const std::string s = v->get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            float c[4] = {1, 1, 1, 1};
            bool ok = true;
            // i steps over digit pairs, with the "#" shifting each pair by one. "#ff8000" gives i
            // = 0, 2, 4: ff is 255/255 = 1, 80 is 128/255 = about 0.502, 00 is 0, and alpha keeps
            // its 1. Nine characters add i = 6 for alpha.
            for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
                const int hi = hexDigit(s[i + 1]), lo = i + 2 < s.size() ? hexDigit(s[i + 2]) : -1;
                if (hi < 0 || lo < 0)
                    ok = false;
                else
                    c[i / 2] = float(hi * 16 + lo) / 255.0f;
            }
            if (ok) {
                out_ = {c[0], c[1], c[2], c[3]};
                return true;
            }
        }
    }
    // Reached by wrong types, wrong lengths and bad hex digits alike; out_ is still untouched.
    Error(std::string("field ") + key_ + " should be [r, g, b, a] or \"#rrggbb\"");
    return false;
}

bool FieldReader::Read(const char* key_, std::vector<std::string>& out_) {
    const auto* v = find(key_);
    if (!v) return false;
    if (!v->is_array()) {
        Error(std::string("field ") + key_ + " should be a list of texts");
        return false;
    }
    // Collected aside, so a bad entry halfway through leaves out_ as it was. An empty array is
    // valid and empties out_.
    std::vector<std::string> out;
    for (auto& e : *v) {
        if (!e.is_string()) {
            Error(std::string("field ") + key_ + " should be a list of texts");
            return false;
        }
        out.push_back(e.get<std::string>());
    }
    out_ = std::move(out);
    return true;
}

// Fills a local list like the text version, but a non-array and a bad point share one error exit.
bool FieldReader::Read(const char* key_, std::vector<Vec2>& out_) {
    const auto* v = find(key_);
    if (!v) return false;
    std::vector<Vec2> out;
    bool ok = v->is_array();
    if (ok)
        for (auto& e : *v) {
            if (!numbers(e, 2, 2)) {
                ok = false;
                break;
            }
            out.push_back({e[0].get<float>(), e[1].get<float>()});
        }
    if (!ok) {
        Error(std::string("field ") + key_ + " should be a list of [x, y]");
        return false;
    }
    out_ = std::move(out);
    return true;
}

std::vector<std::string> FieldReader::UnreadKeys() const {
    std::vector<std::string> out;
    if (!m_fields.is_object()) return out;
    for (auto it = m_fields.begin(); it != m_fields.end(); ++it)
        if (!m_read.count(it.key())) out.push_back(it.key());
    return out;
}

// Static because it is called from the deferred functions, which run after the tree is built and
// carry their own copy of the path and location instead of using the reader.
void FieldReader::reportUnresolved(NodeContext& context_, const std::string& path_, const std::string& where_,
                                   const char* why_) {
    Log::Error(context_.source + ": " + where_ + ": reference \"" + path_ + "\": " + why_);
}

}  // namespace mirabelto

/*
 * Converts single values to and from JSON text and reads typed arrays out of a parsed object.
 * Writing appends to the caller's string; reading checks the JSON type and range first and answers
 * with false instead of throwing. ParsedObject keeps the parsed tree, and its ReadArray overloads
 * share one template that picks the matching Read by element type.
 */
#include "game/services/JsonHelper.h"

#include <charconv>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "game/app/App.h"

namespace mirabelto::game::jsonhelper {
namespace {

template <class F>
void writeShortest(std::string& out_, F value_) {
    // JSON has no NaN or infinity; null at least keeps the text valid.
    if (!std::isfinite(value_)) {
        out_ += "null";
        return;
    }
    // "-0" would read back as the integer 0 and lose its sign.
    if (value_ == 0 && std::signbit(value_)) {
        out_ += "-0.0";
        return;
    }
    char buf[64];
    // Without a format, to_chars gives the shortest text that restores the value in its own type:
    // 0.1f becomes "0.1", and 5.0 becomes "5". The longest double needs 24 characters, so the
    // buffer cannot run out.
    const auto res = std::to_chars(buf, buf + sizeof buf, value_);
    out_.append(buf, res.ptr);
}

}  // namespace

void Write(std::string& out_, int value_) {
    out_ += std::to_string(value_);
}
void Write(std::string& out_, float value_) {
    writeShortest(out_, value_);
}
void Write(std::string& out_, double value_) {
    writeShortest(out_, value_);
}
void Write(std::string& out_, bool value_) {
    out_ += value_ ? "true" : "false";
}

// The dump supplies the surrounding quotes and escapes quotes, backslashes and control characters
// inside the text.
void Write(std::string& out_, const std::string& value_) {
    // Bad UTF-8 is replaced rather than thrown over: the text still reads back.
    out_ += nlohmann::json(value_).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool Read(const nlohmann::json& in_, int& value_) {
    // The parser stores non-negative integers as unsigned, and they are checked as such:
    // 18446744073709551615 converted to a signed 64-bit value would become -1 and pass the range
    // test. A number such as 2.0 is a float to the parser and is refused.
    if (in_.is_number_unsigned()) {
        const auto v = in_.get<std::uint64_t>();
        if (v > std::uint64_t(std::numeric_limits<int>::max())) return false;
        value_ = int(v);
        return true;
    }
    if (!in_.is_number_integer()) return false;
    const auto v = in_.get<std::int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    value_ = int(v);
    return true;
}

bool Read(const nlohmann::json& in_, float& value_) {
    double v = 0;
    if (!Read(in_, v)) return false;
    // Past float's range (beyond what rounds down to its largest value) it would turn into
    // infinity, which could never be written back.
    const double limit = double(std::numeric_limits<float>::max()) + std::ldexp(1.0, 103);
    // The limit lies halfway between the largest float and 2^128. A value exactly there rounds to
    // infinity, hence >= and not >.
    if (std::abs(v) >= limit) return false;
    value_ = float(v);
    return true;
}

bool Read(const nlohmann::json& in_, double& value_) {
    // Integers are accepted too, which is needed because whole numbers are written without a
    // decimal point. Use value_ only when the result is true, since it is assigned before the
    // finite check.
    if (!in_.is_number()) return false;
    value_ = in_.get<double>();
    return std::isfinite(value_);
}

bool Read(const nlohmann::json& in_, bool& value_) {
    if (!in_.is_boolean()) return false;
    value_ = in_.get<bool>();
    return true;
}

bool Read(const nlohmann::json& in_, std::string& value_) {
    if (!in_.is_string()) return false;
    value_ = in_.get<std::string>();
    return true;
}

namespace {
template <class T>
bool readArray(const nlohmann::json& object_, const char* field_, std::vector<T>& items_) {
    const auto it = object_.find(field_);
    if (it == object_.end() || !it->is_array()) return false;
    items_.clear();
    items_.reserve(it->size());
    for (const auto& element : *it) {
        T value{};
        // A bad element ends the read with the earlier ones still in items_: for ints, [1,"x",3]
        // returns false and leaves just 1.
        if (!Read(element, value)) return false;
        items_.push_back(std::move(value));
    }
    return true;
}
}  // namespace

ParsedObject::ParsedObject(std::string_view text_) {
    // With exceptions turned off, malformed text yields a discarded value, which is not an object.
    // Valid JSON of another kind, such as [1], leaves m_object null in the same way.
    nlohmann::json parsed = nlohmann::json::parse(text_.begin(), text_.end(), nullptr, false);
    if (parsed.is_object()) m_object = std::make_unique<nlohmann::json>(std::move(parsed));
}

// Defined here because unique_ptr needs the complete JSON type to delete it, and the header has
// only its declaration.
ParsedObject::~ParsedObject() = default;

bool ParsedObject::ReadArray(const char* field_, std::vector<int>& items_) const {
    return m_object && readArray(*m_object, field_, items_);
}
bool ParsedObject::ReadArray(const char* field_, std::vector<float>& items_) const {
    return m_object && readArray(*m_object, field_, items_);
}
bool ParsedObject::ReadArray(const char* field_, std::vector<double>& items_) const {
    return m_object && readArray(*m_object, field_, items_);
}
bool ParsedObject::ReadArray(const char* field_, std::vector<bool>& items_) const {
    return m_object && readArray(*m_object, field_, items_);
}
bool ParsedObject::ReadArray(const char* field_, std::vector<std::string>& items_) const {
    return m_object && readArray(*m_object, field_, items_);
}

std::string LogExcerpt(std::string_view text_, std::size_t max_) {
    // The cut counts bytes, so it may split a multi-byte character; each of its bytes becomes its
    // own '?'. A text of 81 bytes shows 80 and then the dots.
    std::string shown(text_.substr(0, max_));
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) c = '?';
    if (text_.size() > max_) shown += "...";
    return shown;
}

void ReportUnreadable(std::string_view what_, std::string_view text_) {
    App::Log("JsonHelper: not a " + std::string(what_) + ": " + LogExcerpt(text_), "ff0000");
}

}  // namespace mirabelto::game::jsonhelper

// Lists and dictionaries as JSON text for the save store, through small wrapper records whose
// fields are written in declaration order as one compact object (no whitespace):
//   JsonSerialize<T>             {"m_list":[2,3,4]}
//   JsonSerialize<TKey, TValue>  {"m_keys":["a","b"],"m_values":[1,2]}  (m_dic is not written)
// Element types: int, float, double, bool, std::string. Floats are written in their shortest form
// that reads back bit for bit; a value JSON cannot hold (NaN, infinity) is written as null, which
// does not read back.
//
// Reading is strict: the text must be one object whose wrapper fields are arrays holding only
// elements of the requested type (an int must be an integer that fits 32 bits); other fields are
// ignored. TryFromJson reports anything else as nullopt; FromJson logs one line and gives an empty
// result. Nothing throws.
//
// A dictionary is rebuilt from the first min(keys, values) pairs in order; surplus entries on
// either side are ignored, and a key seen again keeps its first value.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace mirabelto::game {

template <class... Ts>
class JsonSerialize;

// The list wrapper.
template <class T>
class JsonSerialize<T> {
  public:
    JsonSerialize() = default;
    explicit JsonSerialize(std::vector<T> list_) : m_list(std::move(list_)) {}

    const std::vector<T>& ToList() const { return m_list; }

    std::vector<T> m_list;
};

// The dictionary wrapper: m_keys and m_values are what is written; m_dic is the dictionary itself.
template <class TKey, class TValue>
class JsonSerialize<TKey, TValue> {
  public:
    using Dictionary = std::map<TKey, TValue>;

    JsonSerialize() = default;
    explicit JsonSerialize(Dictionary dic_) : m_dic(std::move(dic_)) {}

    const Dictionary& ToDictionary() const { return m_dic; }

    // Keys and values in the dictionary's enumeration order.
    void OnBeforeSerialize() {
        m_keys.clear();
        m_values.clear();
        for (const auto& [key, value] : m_dic) {
            m_keys.push_back(key);
            m_values.push_back(value);
        }
    }
    void OnAfterDeserialize() {
        m_dic.clear();
        const std::size_t n = std::min(m_keys.size(), m_values.size());
        for (std::size_t i = 0; i < n; ++i) m_dic.emplace(m_keys[i], m_values[i]);
    }

    std::vector<TKey> m_keys;
    std::vector<TValue> m_values;
    Dictionary m_dic;
};

namespace jsonhelper {
// One element as JSON text.
void Write(std::string& out_, int value_);
void Write(std::string& out_, float value_);
void Write(std::string& out_, double value_);
void Write(std::string& out_, bool value_);
void Write(std::string& out_, const std::string& value_);
// False when the element is not of the type.
bool Read(const nlohmann::json& in_, int& value_);
bool Read(const nlohmann::json& in_, float& value_);
bool Read(const nlohmann::json& in_, double& value_);
bool Read(const nlohmann::json& in_, bool& value_);
bool Read(const nlohmann::json& in_, std::string& value_);
// A text parsed as one JSON object; not Valid when the text is anything else. The parsed value
// stays behind a pointer, so that this header needs only the JSON type's declaration.
class ParsedObject {
  public:
    explicit ParsedObject(std::string_view text_);
    ~ParsedObject();
    ParsedObject(const ParsedObject&) = delete;
    ParsedObject& operator=(const ParsedObject&) = delete;

    bool Valid() const { return m_object != nullptr; }
    // The array `field_` of the object, each element read as the type of items_: false when the
    // field is absent or not an array, or an element is of another type.
    bool ReadArray(const char* field_, std::vector<int>& items_) const;
    bool ReadArray(const char* field_, std::vector<float>& items_) const;
    bool ReadArray(const char* field_, std::vector<double>& items_) const;
    bool ReadArray(const char* field_, std::vector<bool>& items_) const;
    bool ReadArray(const char* field_, std::vector<std::string>& items_) const;

  private:
    std::unique_ptr<nlohmann::json> m_object;
};
// Logs that `text_` could not be read as `what_` (the text is shortened).
void ReportUnreadable(std::string_view what_, std::string_view text_);
// The first `max_` bytes of `text_` fit for a log line: anything but printable ASCII becomes '?',
// since a damaged text may not even be UTF-8; "..." marks a cut.
std::string LogExcerpt(std::string_view text_, std::size_t max_ = 80);

template <class T>
void WriteArray(std::string& out_, std::string_view field_, const std::vector<T>& items_) {
    out_ += '"';
    out_ += field_;
    out_ += "\":[";
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (i) out_ += ',';
        if constexpr (std::is_same_v<T, bool>)
            Write(out_, bool(items_[i]));  // vector<bool> hands out proxies
        else
            Write(out_, items_[i]);
    }
    out_ += ']';
}

}  // namespace jsonhelper

class JsonHelper {
  public:
    template <class T>
    static std::string ToJson(const std::vector<T>& list_) {
        std::string out = "{";
        jsonhelper::WriteArray(out, "m_list", list_);
        out += '}';
        return out;
    }

    template <class TKey, class TValue>
    static std::string ToJson(const std::map<TKey, TValue>& dic_) {
        JsonSerialize<TKey, TValue> wrapper(dic_);
        wrapper.OnBeforeSerialize();
        std::string out = "{";
        jsonhelper::WriteArray(out, "m_keys", wrapper.m_keys);
        out += ',';
        jsonhelper::WriteArray(out, "m_values", wrapper.m_values);
        out += '}';
        return out;
    }

    template <class T>
    static std::optional<std::vector<T>> TryFromJson(std::string_view json_) {
        const jsonhelper::ParsedObject object(json_);
        if (!object.Valid()) return std::nullopt;
        JsonSerialize<T> wrapper;
        if (!object.ReadArray("m_list", wrapper.m_list)) return std::nullopt;
        return std::move(wrapper.m_list);
    }

    template <class TKey, class TValue>
    static std::optional<std::map<TKey, TValue>> TryFromJson(std::string_view json_) {
        const jsonhelper::ParsedObject object(json_);
        if (!object.Valid()) return std::nullopt;
        JsonSerialize<TKey, TValue> wrapper;
        if (!object.ReadArray("m_keys", wrapper.m_keys) || !object.ReadArray("m_values", wrapper.m_values))
            return std::nullopt;
        wrapper.OnAfterDeserialize();
        return std::move(wrapper.m_dic);
    }

    template <class T>
    static std::vector<T> FromJson(std::string_view json_) {
        auto list = TryFromJson<T>(json_);
        if (!list) jsonhelper::ReportUnreadable("list", json_);
        return list ? std::move(*list) : std::vector<T>();
    }

    template <class TKey, class TValue>
    static std::map<TKey, TValue> FromJson(std::string_view json_) {
        auto dic = TryFromJson<TKey, TValue>(json_);
        if (!dic) jsonhelper::ReportUnreadable("dictionary", json_);
        return dic ? std::move(*dic) : std::map<TKey, TValue>();
    }
};

}  // namespace mirabelto::game

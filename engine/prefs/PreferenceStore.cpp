#include "engine/prefs/PreferenceStore.h"

#include <bit>

#include <nlohmann/json.hpp>

#include "engine/core/Trace.h"

namespace mirabelto {
namespace {

// Floats compare by their bits: NaN would otherwise never equal itself and dirty the store on every
// set, and -0 must survive a save as -0.
bool sameValue(const PreferenceStore::Value& a_, const PreferenceStore::Value& b_) {
    if (a_.index() != b_.index()) return false;
    if (const float* fa = std::get_if<float>(&a_))
        return std::bit_cast<std::uint32_t>(*fa) == std::bit_cast<std::uint32_t>(std::get<float>(b_));
    return a_ == b_;
}

// The trace writer refuses text that is not UTF-8; a bad save key must not take the trace down.
// The JSON library's own replacing writer decides what is valid, so both agree to the byte.
std::string validUtf8(std::string_view text_) {
    bool ascii = true;
    for (const char c : text_) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) return std::string(text_);
    const std::string quoted =
        nlohmann::json(std::string(text_)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    const auto back = nlohmann::json::parse(quoted, nullptr, false);
    return back.is_string() ? back.get<std::string>() : std::string();
}

void tracePref(std::string_view key_, const PreferenceStore::Value& value_) {
    if (!Trace::Enabled()) return;
    Trace::Fields fields = {{"key", validUtf8(key_)}};
    std::visit(
        [&](const auto& v) {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>)
                fields["value"] = validUtf8(v);
            else
                fields["value"] = v;
        },
        value_);
    Trace::Emit("pref", fields);
}

}  // namespace

const char* PreferenceStore::TypeName(Type type_) {
    switch (type_) {
        case Type::Int:
            return "int";
        case Type::Float:
            return "float";
        case Type::String:
            return "string";
    }
    return "?";
}

bool PreferenceStore::HasKey(std::string_view key_) const {
    return m_entries.find(key_) != m_entries.end();
}

std::int32_t PreferenceStore::GetInt(std::string_view key_, std::int32_t default_) const {
    const auto it = m_entries.find(key_);
    if (it == m_entries.end()) return default_;
    const auto* v = std::get_if<std::int32_t>(&it->second);
    return v ? *v : default_;
}

float PreferenceStore::GetFloat(std::string_view key_, float default_) const {
    const auto it = m_entries.find(key_);
    if (it == m_entries.end()) return default_;
    const auto* v = std::get_if<float>(&it->second);
    return v ? *v : default_;
}

std::string PreferenceStore::GetString(std::string_view key_, std::string_view default_) const {
    const auto it = m_entries.find(key_);
    if (it == m_entries.end()) return std::string(default_);
    const auto* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string(default_);
}

PreferenceStore& PreferenceStore::SetInt(std::string_view key_, std::int32_t value_) {
    set(key_, value_);
    return *this;
}

PreferenceStore& PreferenceStore::SetFloat(std::string_view key_, float value_) {
    set(key_, value_);
    return *this;
}

PreferenceStore& PreferenceStore::SetString(std::string_view key_, std::string_view value_) {
    set(key_, std::string(value_));
    return *this;
}

void PreferenceStore::set(std::string_view key_, Value value_) {
    tracePref(key_, value_);
    auto it = m_entries.find(key_);
    if (it == m_entries.end()) {
        m_entries.emplace(std::string(key_), std::move(value_));
        m_dirty = m_changedSinceFail = true;
    } else if (!sameValue(it->second, value_)) {
        it->second = std::move(value_);
        m_dirty = m_changedSinceFail = true;
    }
}

PreferenceStore& PreferenceStore::DeleteKey(std::string_view key_) {
    const auto it = m_entries.find(key_);
    if (it != m_entries.end()) {
        m_entries.erase(it);
        m_dirty = m_changedSinceFail = true;
    }
    return *this;
}

PreferenceStore& PreferenceStore::DeleteAll() {
    if (!m_entries.empty()) {
        m_entries.clear();
        m_dirty = m_changedSinceFail = true;
    }
    return *this;
}

bool PreferenceStore::Save() {
    if (!writeEntries(m_entries)) {
        m_failed = true;
        m_changedSinceFail = false;
        return false;
    }
    m_dirty = m_failed = false;
    return true;
}

bool PreferenceStore::Flush() {
    return !m_dirty || Save();
}

bool PreferenceStore::FlushDue(double now_) {
    if (!m_dirty) return true;
    // The same entries on the same full disk would fail the same way.
    if (m_failed && !m_changedSinceFail) return true;
    // A big save rewritten and synced every frame of a slider drag stalls the game; a few writes a
    // second lose nothing a player would notice, and the last value still reaches the disk.
    if (m_wroteOnce && now_ - m_lastWrite < MinWriteGap) return true;
    m_wroteOnce = true;
    m_lastWrite = now_;
    return Save();
}

void PreferenceStore::loadEntries(Entries entries_) {
    m_entries = std::move(entries_);
}

bool MemoryPreferenceStore::writeEntries(const Entries& entries_) {
    ++m_writeCount;
    if (m_failWrites) return false;
    m_stored = entries_;
    return true;
}

}  // namespace mirabelto

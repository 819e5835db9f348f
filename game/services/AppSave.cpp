/*
 * Reads and writes a group's entries in the preference store, each key prefixed with the group's
 * own. Every access fetches the store afresh through Store(), so no pointer to it is held between
 * calls. Add and Sub read with Get and write with Set, so their results are logged like other
 * writes.
 */
#include "game/services/AppSave.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/app/App.h"

namespace mirabelto::game {
namespace {

// Clamps a 64-bit result to the 32-bit range. Callers must widen before they add or subtract, or
// the overflow happens before the value gets here.
int saturate(std::int64_t value_) {
    return int(std::clamp<std::int64_t>(value_, std::numeric_limits<std::int32_t>::min(),
                                        std::numeric_limits<std::int32_t>::max()));
}

// to_chars gives the shortest text that reads back as the same float, whatever the locale. It adds
// no terminating zero, hence the end pointer.
std::string floatText(float value_) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value_);
    return std::string(buf, res.ptr);
}

}  // namespace

PreferenceStore* AppSave::Store() {
    return Engine::Exists() ? Engine::Get().GetService<PreferenceStore>() : nullptr;
}

bool AppSave::Save() {
    PreferenceStore* store = Store();
    return store && store->Save();
}

// Group "Score" and key "HighScore" give "Score_HighScore".
std::string AppSave::StoredKey(std::string_view key_) const {
    std::string stored(GroupKey());
    stored += '_';
    stored += key_;
    return stored;
}

void AppSave::logSet(const std::string& storedKey_, std::string_view value_) const {
    App::Log("<color=#ffff00>Save [Set]" + storedKey_ + ":" + std::string(value_) + "</color>");
}

void AppSave::Set(std::string_view key_, int value_) {
    const std::string key = StoredKey(key_);
    if (PreferenceStore* store = Store()) store->SetInt(key, value_);
    // Logged with or without a store, so the line is no proof that the value was kept.
    logSet(key, std::to_string(value_));
}

void AppSave::Set(std::string_view key_, float value_) {
    const std::string key = StoredKey(key_);
    if (PreferenceStore* store = Store()) store->SetFloat(key, value_);
    logSet(key, floatText(value_));
}

void AppSave::Set(std::string_view key_, std::string_view value_) {
    const std::string key = StoredKey(key_);
    if (PreferenceStore* store = Store()) store->SetString(key, value_);
    logSet(key, value_);
}

int AppSave::Get(std::string_view key_, int default_) const {
    const PreferenceStore* store = Store();
    return store ? store->GetInt(StoredKey(key_), default_) : default_;
}

float AppSave::Get(std::string_view key_, float default_) const {
    const PreferenceStore* store = Store();
    return store ? store->GetFloat(StoredKey(key_), default_) : default_;
}

std::string AppSave::Get(std::string_view key_, std::string_view default_) const {
    const PreferenceStore* store = Store();
    return store ? store->GetString(StoredKey(key_), default_) : std::string(default_);
}

bool AppSave::Has(std::string_view key_) const {
    const PreferenceStore* store = Store();
    return store && store->HasKey(StoredKey(key_));
}

int AppSave::Add(std::string_view key_, int value_) {
    // With 2147483647 stored, adding 1 stores 2147483647 again. An entry of another type reads as
    // 0, so the result is then value_ alone.
    const int next = Has(key_) ? saturate(std::int64_t(value_) + Get(key_, 0)) : value_;
    Set(key_, next);
    return next;
}

float AppSave::Add(std::string_view key_, float value_) {
    const float next = Has(key_) ? value_ + Get(key_, 0.0f) : value_;
    Set(key_, next);
    return next;
}

int AppSave::Sub(std::string_view key_, int value_) {
    // With no entry, subtracting 5 stores -5, and subtracting -2147483648 is held at 2147483647.
    const int next = saturate(std::int64_t(Get(key_, 0)) - value_);
    Set(key_, next);
    return next;
}

float AppSave::Sub(std::string_view key_, float value_) {
    const float next = Get(key_, 0.0f) - value_;
    Set(key_, next);
    return next;
}

void AppSave::Delete(std::string_view key_) {
    if (PreferenceStore* store = Store()) store->DeleteKey(StoredKey(key_));
}

}  // namespace mirabelto::game

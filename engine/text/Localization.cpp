/*
 * Maps language codes to catalogue paths found on disk and to catalogues held in memory, and turns
 * keys into texts. Load records paths only; the private find parses a file when its language is
 * first asked for and keeps the result, so even const lookups can read the disk and fill the
 * mutable map. Lookups fall from the asked language to the fallback and then to the key.
 * SwitchLanguage sets the language before it walks the objects, because the components fetch their
 * new texts during that walk.
 */
#include "engine/text/Localization.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

namespace mirabelto {
namespace fs = std::filesystem;

// Paths add up over calls: nothing is cleared, and emplace keeps the path already stored for a
// code. Catalogues already in memory stay as they are, so a second Load does not read them again.
void Localization::Load(const std::vector<std::string>& roots_) {
    for (const std::string& root : roots_) {
        std::error_code ec;
        const fs::path dir = fs::path(root) / "Locale";
        if (!fs::is_directory(dir, ec)) continue;
        for (const auto& entry : fs::directory_iterator(dir, ec))
            if (entry.path().extension() == ".mo")
                m_files.emplace(entry.path().stem().string(), entry.path().string());  // an earlier root wins
    }
    // The fallback is set without a check that it has a catalogue; lookups then end at the key.
    if (!Has(m_language)) m_language = FALLBACK;
    ++m_generation;
}

// Replaces a catalogue already held for the code, and find looks in this map first, so an added
// catalogue also hides a file of the same code.
void Localization::Add(const std::string& code_, Catalogue catalogue_) {
    m_catalogues.insert_or_assign(code_, std::move(catalogue_));
    ++m_generation;
}

bool Localization::Has(const std::string& code_) const {
    return m_catalogues.count(code_) > 0 || m_files.count(code_) > 0;
}

std::vector<std::string> Localization::Languages() const {
    std::vector<std::string> out;
    for (const auto& [code, c] : m_catalogues) out.push_back(code);
    // A language read from its file is in both maps, so codes already listed above are skipped
    // here.
    for (const auto& [code, f] : m_files)
        if (!m_catalogues.count(code)) out.push_back(code);
    std::sort(out.begin(), out.end());
    return out;
}

bool Localization::SetLanguage(const std::string& code_) {
    if (!Has(code_)) return false;
    // Choosing the current language again succeeds but leaves the generation alone, so texts built
    // from it still count as fresh.
    if (code_ != m_language) {
        m_language = code_;
        ++m_generation;
    }
    return true;
}

// Returns a pointer into the stored catalogue. Map nodes do not move when another language is
// read, so the pointer outlives later lookups, but not an Add for the same code.
const std::string* Localization::find(const std::string& code_, std::string_view key_) const {
    auto it = m_catalogues.find(code_);
    if (it == m_catalogues.end()) {
        auto file = m_files.find(code_);
        if (file == m_files.end()) return nullptr;
        std::string error;
        std::optional<Catalogue> c = Catalogue::Load(file->second, &error);
        if (!c) {
            Log::Error("Locale/" + code_ + ".mo cannot be read (" + error + "); its texts are left out");
            // An empty catalogue is stored in place of the unreadable one, so the next lookup
            // finds it and neither opens the file nor logs again.
            c.emplace();
        }
        it = m_catalogues.emplace(code_, std::move(*c)).first;
    }
    return it->second.Find(key_);
}

const Catalogue* Localization::CatalogueOf(const std::string& code_) const {
    // Called only for its side effect of reading the file; the text it finds is dropped. After a
    // failed read the result is an empty catalogue, not nullptr.
    find(code_, "");
    auto it = m_catalogues.find(code_);
    return it == m_catalogues.end() ? nullptr : &it->second;
}

// An unknown code is no error: it gives the fallback's text or the key.
std::string Localization::GetIn(const std::string& code_, std::string_view key_) const {
    if (const std::string* t = find(code_, key_)) return *t;
    if (const std::string* t = find(FALLBACK, key_)) return *t;
    return std::string(key_);
}

std::string Localization::Get(std::string_view key_) const {
    return GetIn(m_language, key_);
}

// One pass over the format, so braces inside an inserted value are not expanded. With the values
// "3" and "10", "{0}/{1} {2}" gives "3/10 {2}": an index without a value stays as written.
std::string Localization::Fill(std::string_view format_, const std::vector<std::string>& values_) {
    std::string out;
    for (std::size_t i = 0; i < format_.size(); ++i) {
        if (format_[i] == '{') {
            const std::size_t close = format_.find('}', i);
            // Requires at least one character between the braces: all_of accepts an empty range,
            // and stoul would throw on "{}".
            if (close != std::string_view::npos && close > i + 1) {
                const std::string_view digits = format_.substr(i + 1, close - i - 1);
                // Fewer than four digits also keeps stoul within range, so a long number in a text
                // is copied instead of throwing.
                if (std::all_of(digits.begin(), digits.end(),
                                [](char c_) { return c_ >= '0' && c_ <= '9'; }) &&
                    digits.size() < 4) {
                    const std::size_t n = std::stoul(std::string(digits));
                    if (n < values_.size()) {
                        out += values_[n];
                        // The loop's own increment then steps past the closing brace.
                        i = close;
                        continue;
                    }
                }
            }
        }
        out += format_[i];
    }
    return out;
}

std::string Localization::Format(std::string_view key_, const std::vector<std::string>& values_) const {
    return Fill(Get(key_), values_);
}

// Tries the full name before the bare language, so a regional catalogue is preferred. "de_AT@euro"
// is cut to "de_AT", then to "de"; the result is empty when neither is available.
std::string Localization::Match(std::string_view locale_, const std::vector<std::string>& available_) {
    std::string_view name = locale_.substr(0, locale_.find_first_of(".@"));
    auto has = [&](std::string_view c_) {
        return !c_.empty() && std::find(available_.begin(), available_.end(), c_) != available_.end();
    };
    if (has(name)) return std::string(name);
    const std::string_view language = name.substr(0, name.find('_'));
    return has(language) ? std::string(language) : std::string();
}

std::string Localization::FromEnvironment(const std::function<const char*(const char*)>& getenv_,
                                          const std::vector<std::string>& available_) {
    std::string locale;
    // The first non-empty variable decides alone. With LC_ALL "fr" and LANG "ja", and only "en"
    // and "ja" available, the result is "en", as LANG is not looked at.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = getenv_(name);
        if (v && *v) {
            locale = v;
            break;
        }
    }
    const bool plain = locale.empty() || locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0;
    if (const char* list = getenv_("LANGUAGE"); list && *list && !plain) {
        std::string_view rest(list);
        // "fr:ja_JP" with "en" and "ja" available fails on "fr", then gives "ja". An empty item
        // matches nothing and is passed over.
        while (!rest.empty()) {
            const std::size_t colon = rest.find(':');
            const std::string found = Match(rest.substr(0, colon), available_);
            if (!found.empty()) return found;
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    const std::string found = Match(locale, available_);
    return found.empty() ? std::string(FALLBACK) : found;
}

Localization* Localization::Of(const Engine& engine_) {
    return engine_.GetSystem<Localization>();
}

Localization* Localization::Current() {
    // Exists is asked first, so Get is called only when there is an engine.
    return Engine::Exists() ? Of(Engine::Get()) : nullptr;
}

std::string Localization::Text(std::string_view key_) {
    const Localization* l = Current();
    return l ? l->Get(key_) : std::string(key_);
}

// Calling it again reuses the installed system and adds the new roots behind the earlier ones. The
// engine takes ownership, so the returned reference must not be kept beyond it.
Localization& InstallLocalization(Engine& engine_, const std::vector<std::string>& roots_) {
    Localization* l = Localization::Of(engine_);
    if (!l) l = &engine_.AddSystem(std::make_unique<Localization>());
    l->Load(roots_);
    if (!l->Has(Localization::FALLBACK))
        Log::Error(std::string("Locale/") + Localization::FALLBACK +
                   ".mo is missing: labels show their keys");
    return *l;
}

namespace {
void relocalize(GameObject& object_) {
    // Components first, then children: a parent that rebuilds its children's texts (a list)
    // runs before they would on their own.
    for (const auto& c : object_.components())
        if (auto* l = dynamic_cast<Localized*>(c.get())) l->OnLanguageChanged();
    for (const auto& child : object_.children()) relocalize(*child);
}
}  // namespace

void RelocalizeAll(Engine& engine_) {
    SceneManager& sm = engine_.scenes();
    for (Scene* s : sm.loadedScenes())
        for (GameObject* root : s->GetRootGameObjects()) relocalize(*root);
    for (GameObject* root : sm.persistentScene().GetRootGameObjects()) relocalize(*root);
}

// Fails before any object is touched. Choosing the current language again still walks all objects.
bool SwitchLanguage(Engine& engine_, const std::string& code_) {
    Localization* l = Localization::Of(engine_);
    if (!l || !l->SetLanguage(code_)) return false;
    RelocalizeAll(engine_);
    return true;
}

}  // namespace mirabelto

// The language the player reads, one at a time, and the texts of every language the content has.
//
// The catalogues are "Locale/<code>.mo" under the content roots (the first root that has a code
// wins), one per language; "en" is the fallback and must be there. A catalogue is read the first
// time a text of its language is asked for, so a play reads only the languages it shows; one that
// cannot be read is logged with its path once and then counts as empty. Get(key) gives the current
// language's text for a key, else English's, else the key itself, so a missing text shows as its
// key rather than as nothing. SetLanguage bumps generation(): whoever built a text from the
// catalogue compares it to see whether to build the text again (RelocalizeAll does it for every
// object at once).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/text/Catalogue.h"

namespace mirabelto {

// A component (or anything) whose shown text comes from the catalogue: told when the language
// changes, so it can build that text again.
class Localized {
  public:
    virtual ~Localized() = default;
    virtual void OnLanguageChanged() = 0;
};

// An engine system, so every part of a run reaches the one language through its engine
// (Localization::Of); InstallLocalization adds it.
class Localization final : public EngineSystem {
  public:
    static constexpr const char* FALLBACK = "en";

    // Finds the "Locale/*.mo" of the roots (reading none yet). The language stays as it was when
    // it still has a catalogue, else becomes the fallback.
    void Load(const std::vector<std::string>& roots_);
    // For tests: the catalogue of `code_`, as if read from a file.
    void Add(const std::string& code_, Catalogue catalogue_);

    // The language codes with a catalogue, sorted.
    std::vector<std::string> Languages() const;
    bool Has(const std::string& code_) const;
    const std::string& Language() const { return m_language; }
    // False (and nothing changes) for a code without a catalogue.
    bool SetLanguage(const std::string& code_);
    unsigned generation() const { return m_generation; }

    std::string Get(std::string_view key_) const;
    // The catalogue of `code_` (read now if it was not yet), nullptr for a language without one.
    const Catalogue* CatalogueOf(const std::string& code_) const;
    // The text of `key_` in the language `code_` (fallback rules as Get).
    std::string GetIn(const std::string& code_, std::string_view key_) const;
    // Get(key_) with "{0}", "{1}"... replaced by the values.
    std::string Format(std::string_view key_, const std::vector<std::string>& values_) const;
    static std::string Fill(std::string_view format_, const std::vector<std::string>& values_);

    // The language a Linux program would speak: the first of LANGUAGE's colon-separated list (unless
    // the locale is C or POSIX, as gettext does), else LC_ALL, LC_MESSAGES, LANG, whichever is set
    // first, whose language part ("ja" of "ja_JP.UTF-8") is in `available_`; FALLBACK otherwise.
    static std::string FromEnvironment(const std::function<const char*(const char*)>& getenv_,
                                       const std::vector<std::string>& available_);
    // "ja_JP.UTF-8@x" -> "ja"; "pt_BR" -> "pt_BR" when that is available, else "pt".
    static std::string Match(std::string_view locale_, const std::vector<std::string>& available_);

    // The engine's, or nullptr when it has none (a bare engine in a test: texts show their keys).
    static Localization* Of(const Engine& engine_);
    static Localization* Current();
    // The key's text in the current engine's language; the key itself without one.
    static std::string Text(std::string_view key_);

  private:
    const std::string* find(const std::string& code_, std::string_view key_) const;

    std::map<std::string, std::string> m_files;             // code -> file, found by Load
    mutable std::map<std::string, Catalogue> m_catalogues;  // read on first use (or Add)
    std::string m_language = FALLBACK;
    unsigned m_generation = 0;
};

// Adds the system (once) and finds the catalogues of `roots_`; logs when English has none.
Localization& InstallLocalization(Engine& engine_, const std::vector<std::string>& roots_);
// Sets the language and tells every object, in every loaded scene and the persistent ones, active
// or not: each Localized component rebuilds its text. False for a language without a catalogue.
bool SwitchLanguage(Engine& engine_, const std::string& code_);
void RelocalizeAll(Engine& engine_);

}  // namespace mirabelto

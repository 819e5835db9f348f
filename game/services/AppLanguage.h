// The language the game speaks, one at a time, from the catalogues under "Locale/".
//
// At start (AppBoot, once the save store is up): the --lang code when given, else the player's
// saved pick ("Sound_Language"), else the environment's (LANGUAGE, LC_ALL, LC_MESSAGES, LANG, as
// gettext reads them), else English. A saved or given code without a catalogue is passed over with
// a log line. Choose is the settings dialog's picker: every screen shows the new language at once
// and the pick is saved.
#pragma once

#include <string>

namespace mirabelto::game {

class AppLanguage {
  public:
    static void ApplyAtStart(const std::string& given_);
    // False (nothing changes, nothing is saved) for a code without a catalogue.
    static bool Choose(const std::string& code_);
    static std::string Current();
    // The environment's language among those with a catalogue.
    static std::string FromEnvironment();
};

}  // namespace mirabelto::game

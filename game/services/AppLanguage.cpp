/*
 * Switches the game's texts to another language and keeps the player's pick in the Sound save
 * group. The result of each switch decides what follows: whether the next candidate is tried at
 * start, or whether a pick is saved.
 */
#include "game/services/AppLanguage.h"

#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/text/Localization.h"
#include "game/services/AppSaveManager.h"

namespace mirabelto::game {
namespace {
Localization* texts() {
    return Localization::Current();
}
}  // namespace

std::string AppLanguage::FromEnvironment() {
    const Localization* l = texts();
    return Localization::FromEnvironment([](const char* name_) { return std::getenv(name_); },
                                         l ? l->Languages() : std::vector<std::string>{});
}

void AppLanguage::ApplyAtStart(const std::string& given_) {
    Localization* l = texts();
    if (!l) return;
    std::string saved;
    if (AppSaveManager* save = AppSaveManager::Instance()) saved = save->Sound().GetLanguage();
    // With "xx" given but without texts and "ja" saved, "xx" is logged and "ja" is used; the
    // environment is asked only when neither code works.
    for (const std::string& code : {given_, saved}) {
        if (code.empty()) continue;
        if (SwitchLanguage(Engine::Get(), code)) return;
        Log::Error("no texts for the language \"" + code + "\"; it is passed over");
    }
    SwitchLanguage(Engine::Get(), FromEnvironment());
}

bool AppLanguage::Choose(const std::string& code_) {
    if (!Engine::Exists() || !SwitchLanguage(Engine::Get(), code_)) return false;
    // Saved only after the switch succeeded, so a refused code leaves the earlier pick in place.
    if (AppSaveManager* save = AppSaveManager::Instance()) save->Sound().SetLanguage(code_);
    return true;
}

std::string AppLanguage::Current() {
    const Localization* l = texts();
    return l ? l->Language() : std::string(Localization::FALLBACK);
}

}  // namespace mirabelto::game

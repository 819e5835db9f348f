// A message dialog: Set composes a fixed sentence around a word, Play and Stop run a particle
// effect, and every tap on its touch area raises OnClick.
#pragma once

#include <functional>
#include <string>

#include "engine/text/Localization.h"
#include "engine/ui/Image.h"
#include "engine/ui/ParticleEmitter.h"
#include "game/ui/UIDialog.h"

namespace mirabelto {
class Text;
}  // namespace mirabelto

namespace mirabelto::game {

class UIDialogHelpMain final : public UIDialog, public Localized {
    MIRABELTO_COMPONENT(UIDialogHelpMain)
  public:
    // Raised on every tap on the touch area.
    std::function<void()> OnClick;

    // The message: the catalogue's sentence ("help.sentence") with the word in its {0},
    // unchanged; in the new language when the language changes.
    void Set(const std::string& text_);
    void Play();
    // Stops the effect and clears every particle already out.
    void Stop();

    static std::string Sentence(const std::string& text_);
    void Deserialize(FieldReader& fields_) override;
    void OnLanguageChanged() override;

  protected:
    void OnAwake() override;

  private:
    Ref<Text> m_text;
    Ref<Image> m_collision;
    Ref<ParticleEmitter> m_particle;
    std::string m_word;
    bool m_wordSet = false;
};

}  // namespace mirabelto::game

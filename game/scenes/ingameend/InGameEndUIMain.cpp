#include "game/scenes/ingameend/InGameEndUIMain.h"

#include "engine/core/GameObject.h"
#include "engine/scene/FieldReader.h"
#include "engine/ui/Button.h"
#include "game/scenes/ingame/ShutterMain.h"

namespace mirabelto::game {

void InGameEndUIMain::Deserialize(FieldReader& fields_) {
    m_score.Deserialize(fields_, "m_score");
    fields_.Reference("m_btn", m_btn);
    fields_.Reference("m_shutter", m_shutter);
}

void InGameEndUIMain::Setup(std::function<void()> btnEvent_) {
    m_score.Setup();
    Button* btn = m_btn.Get();
    if (!btn) return;
    // A listener may drop the listeners (the button takes that from the next click on), so the
    // button cannot lead on twice however fast it is pressed.
    btn->AddListener([this, btnEvent_ = std::move(btnEvent_)] {
        if (Button* b = m_btn.Get()) b->RemoveAllListeners();
        if (btnEvent_) btnEvent_();
    });
    btn->gameObject().SetActive(false);
}

void InGameEndUIMain::ShutterOut(std::function<void()> result_) {
    if (ShutterMain* shutter = m_shutter.Get()) {
        // Once open it goes: its clip lifts it by the reference height only, which leaves the
        // top of a taller screen covered.
        shutter->Out([this, result_ = std::move(result_)] {
            if (ShutterMain* s = m_shutter.Get()) s->Active(false);
            if (result_) result_();
        });
        return;
    }
    if (result_) result_();
}

void InGameEndUIMain::ScoreAdd(int score_) {
    (void)score_;
    m_score.Add(1);
}

void InGameEndUIMain::BtnActive() {
    if (Button* btn = m_btn.Get()) btn->gameObject().SetActive(true);
}

}  // namespace mirabelto::game

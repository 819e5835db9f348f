#include "game/scenes/ingameend/InGameEndUIMain.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/scene/FieldReader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/scenes/ingame/ShutterMain.h"
#include "game/services/AnimatorHelper.h"

namespace mirabelto::game {

void InGameEndUIMain::Deserialize(FieldReader& fields_) {
    m_score.Deserialize(fields_, "m_score");
    fields_.Reference("m_btn", m_btn);
    fields_.Reference("m_shutter", m_shutter);
    fields_.Reference("m_btnSpinner", m_btnSpinner);
}

void InGameEndUIMain::Setup(std::function<void()> btnEvent_) {
    m_score.Setup();
    if (GameObject* spinner = m_btnSpinner.Get()) AnimatorHelper::Get(spinner);  // same objects either way
    Button* btn = m_btn.Get();
    if (!btn) return;
    // A listener may drop the listeners (the button takes that from the next click on), so the
    // button cannot lead on twice however fast it is pressed.
    btn->AddListener([this, btnEvent_ = std::move(btnEvent_)] {
        if (Button* b = m_btn.Get()) b->RemoveAllListeners();
        showPressed();
        if (btnEvent_) btnEvent_();
    });
    btn->gameObject().SetActive(false);
}

void InGameEndUIMain::showPressed() {
    // The ad request takes a moment: the button stays down and a spinner turns until it answers.
    Button* btn = m_btn.Get();
    if (!btn) return;
    GameObject& obj = btn->gameObject();
    if (auto* image = obj.GetComponent<Image>()) image->SetColor(Color{0.82f, 0.82f, 0.82f, 1.0f});
    const Vec3 s = obj.transform().localScale();
    obj.transform().SetLocalScale({s.x * 0.94f, s.y * 0.94f, s.z});
    if (GameObject* spinner = m_btnSpinner.Get()) {
        spinner->SetActive(true);
        if (AnimatorHelper* helper = AnimatorHelper::Get(spinner)) helper->PlayLoop("Normal");
    }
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

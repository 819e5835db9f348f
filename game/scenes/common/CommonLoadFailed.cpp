#include "game/scenes/common/CommonLoadFailed.h"

#include "engine/core/GameObject.h"
#include "engine/scene/FieldReader.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"

namespace mirabelto::game {

void CommonLoadFailed::Deserialize(FieldReader& fields_) {
    fields_.Reference("m_img", m_img);
}

void CommonLoadFailed::SetUp() {
    gameObject().SetActive(false);
    Image* img = m_img.Get();
    if (!img) return;
    GameObject& target = img->gameObject();
    EventTrigger* trigger = target.GetComponent<EventTrigger>();
    if (!trigger) trigger = target.AddComponent<EventTrigger>();
    Ref<CommonLoadFailed> self(this);
    trigger->AddEntry(PointerEventKind::PointerClick, [self](PointerEventData&) {
        CommonLoadFailed* me = self.Get();
        if (!me) return;
        // A copy runs, so the callback may replace or clear the slot safely; the slot is cleared
        // afterwards either way: one tap, one call.
        if (auto touch = me->OnTouch) touch();
        if (CommonLoadFailed* still = self.Get()) {
            still->OnTouch = nullptr;
            still->gameObject().SetActive(false);
        }
    });
}

void CommonLoadFailed::Play() {
    gameObject().SetActive(true);
}

}  // namespace mirabelto::game

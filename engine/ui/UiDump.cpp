/*
 * Adds an object's picture, clipping and text label to its entry in the hierarchy dump, writing a
 * key only for what the object has.
 */
#include "engine/ui/UiDump.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

namespace mirabelto {

void DumpLabel(const GameObject& object_, nlohmann::ordered_json& out_) {
    if (const Image* i = object_.GetComponent<Image>()) out_["image"] = {{"sprite", i->spritePath()}};
    if (ScrollRect::ClipsChildren(object_)) out_["clips"] = true;
    const Text* t = object_.GetComponent<Text>();
    // Without a text label the "label" key stays absent rather than empty; "image" and "clips" may
    // already be written.
    if (!t) return;
    nlohmann::ordered_json label;
    label["text"] = t->text();
    label["key"] = t->key();
    label["font"] = t->fontStyle() == FontStyle::Bold ? "Bold" : "Regular";
    label["fontSize"] = t->fontSize();
    label["shownSize"] = DumpNumbers({t->shownSize().x, t->shownSize().y});
    out_["label"] = std::move(label);
}

}  // namespace mirabelto

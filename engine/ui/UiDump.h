// What the UI adds to the hierarchy dump (HierarchyDump.h): for an object with a text label,
//   "label": {"text": the string it shows, "key": its catalogue key or "", "font": "Regular" or
//             "Bold", "fontSize", "shownSize": [w, h] as last drawn (zero before any drawing)}
// and for an image,
//   "image": {"sprite": the sprite reference as content gave it, or "" when set in code}
// and "clips": true on a scroll view's viewport, which cuts what lies under it to its rectangle,
// beside its "rect", so a test, a script or a translator can read every screen's words and tell
// which picture each box shows.
#pragma once

#include "engine/scene/HierarchyDump.h"

namespace mirabelto {

void DumpLabel(const GameObject& object_, nlohmann::ordered_json& out_);

}  // namespace mirabelto

// What the UI adds to the hierarchy dump (HierarchyDump.h): for an object with a text label,
//   "label": {"text": the string it shows, "key": its catalogue key or "", "font": "Regular" or
//             "Bold", "fontSize", "shownSize": [w, h] as last drawn (zero before any drawing)}
// beside its "rect", so a test, a script or a translator can read every screen's words.
#pragma once

#include "engine/scene/HierarchyDump.h"

namespace mirabelto {

void DumpLabel(const GameObject& object_, nlohmann::ordered_json& out_);

}  // namespace mirabelto

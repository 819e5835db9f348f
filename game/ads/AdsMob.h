// Starting the ads SDK, once, from the boot object. It also wires the SDK to this engine: fill or
// no fill as the boot object hands it over from the command line (--ads), every SDK event handed to the frame
// loop through the engine's main-thread queue at its due game time (no unit code ever runs on the SDK's
// worker), and the overlay that draws the units (AdsOverlay). Units may be set up and loaded at once; nothing
// waits for the SDK's answer to the start. Calling it again on the same engine only starts again.
#pragma once

namespace mirabelto::game {

class AdsMob {
  public:
    static void Init(bool fill_);
};

}  // namespace mirabelto::game

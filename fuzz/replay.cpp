// Replay files: any text is either a replay or one error naming its line, and the events of a
// replay written back line by line (as --record writes them) read back as the same events.
#include <algorithm>
#include <string>

#include "FuzzSupport.h"
#include "engine/host/Replay.h"

using namespace mirabelto;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data_, std::size_t size_) {
    const std::string text(fuzz::Text(data_, size_));
    std::string error;
    const auto replay = Replay::Parse(text, &error);
    if (!replay) {
        MIRABELTO_FUZZ_CHECK(error.rfind("line ", 0) == 0);
        return 0;
    }
    std::string written;
    for (const ReplayEvent& e : replay->events) written += Replay::Line(e) + "\n";
    std::string againError;
    const auto again = Replay::Parse(written, &againError);
    MIRABELTO_FUZZ_CHECK(again.has_value());
    MIRABELTO_FUZZ_CHECK(again->events.size() == replay->events.size());
    for (std::size_t i = 0; i < again->events.size(); ++i) {
        MIRABELTO_FUZZ_CHECK(again->events[i].kind == replay->events[i].kind);
        MIRABELTO_FUZZ_CHECK(again->events[i].t == replay->events[i].t);
        MIRABELTO_FUZZ_CHECK(again->events[i].name == replay->events[i].name);
    }
    double latest = 0;
    for (const ReplayEvent& e : replay->events) latest = std::max(latest, e.t);
    ReplayCursor cursor(*replay);
    const std::size_t handed = cursor.Due(latest).size();
    MIRABELTO_FUZZ_CHECK(handed == replay->events.size() && cursor.Finished());
    return 0;
}

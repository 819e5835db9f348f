// Collects what the diagnostic log writes while it lives, by listening to the trace's `log` events.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"

namespace mirabelto::test {

class LogLines {
  public:
    // The old flag is read in the initializer, before the body switches the log on, so the
    // destructor can put it back.
    LogLines() : m_wasEnabled(Log::Enabled()) {
        Log::SetEnabled(true);
        Trace::OpenStream(&m_stream);
    }
    // Detaches the trace while m_stream still exists; an earlier trace stream is not put back.
    ~LogLines() {
        Trace::OpenStream(nullptr);
        Log::SetEnabled(m_wasEnabled);
    }
    // The trace holds the address of m_stream, so the object must stay where it was made.
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    std::vector<std::string> Errors() const { return collect(true); }
    // Every line, errors included.
    std::vector<std::string> All() const { return collect(false); }

  private:
    std::vector<std::string> collect(bool errorsOnly_) const {
        std::vector<std::string> out;
        std::istringstream in(m_stream.str());
        for (std::string line; std::getline(in, line);) {
            // With exceptions off, a line that is not JSON comes back discarded and is skipped
            // instead of ending the test.
            auto j = nlohmann::json::parse(line, nullptr, false);
            if (j.is_discarded() || j.value("ev", "") != "log") continue;
            if (errorsOnly_ && j.value("level", "") != "error") continue;
            out.push_back(j.value("text", ""));
        }
        return out;
    }
    std::ostringstream m_stream;
    bool m_wasEnabled;
};

}  // namespace mirabelto::test

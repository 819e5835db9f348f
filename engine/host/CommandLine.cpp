#include "engine/host/CommandLine.h"

#include <charconv>
#include <cmath>

namespace mirabelto {
namespace {

bool parseLong(const std::string& s_, long& out_) {
    const char* end = s_.data() + s_.size();
    auto [p, ec] = std::from_chars(s_.data(), end, out_);
    return ec == std::errc() && p == end;
}

bool parseU64(const std::string& s_, std::uint64_t& out_) {
    const char* end = s_.data() + s_.size();
    auto [p, ec] = std::from_chars(s_.data(), end, out_);
    return ec == std::errc() && p == end && !s_.empty() && s_[0] != '-';
}

bool parseDouble(const std::string& s_, double& out_) {
    try {
        std::size_t used = 0;
        out_ = std::stod(s_, &used);
        return used == s_.size() && std::isfinite(out_);
    } catch (...) {
        // Out of range (1e-400) or not a number at all: refused the same way.
        return false;
    }
}

bool parseSize(const std::string& s_, IntSize& out_) {
    const std::size_t x = s_.find('x');
    if (x == std::string::npos) return false;
    long w = 0, h = 0;
    if (!parseLong(s_.substr(0, x), w) || !parseLong(s_.substr(x + 1), h)) return false;
    if (w < 16 || h < 16 || w > 8192 || h > 8192) return false;
    out_ = {int(w), int(h)};
    return true;
}

std::string usageLine(const std::string& option_, const std::string& help_) {
    std::string line = "  " + option_;
    if (help_.empty()) return line + "\n";
    // A long option name puts its help on the next line, in the column of the others.
    line += line.size() < 20 ? std::string(20 - line.size(), ' ') : "\n" + std::string(20, ' ');
    return line + help_ + "\n";
}

}  // namespace

std::string CommandLine::Usage(const std::vector<CommandLineOption>& extra_) {
    std::string synopsis =
        "usage: mirabelto [--headless] [--data-dir DIR] [--seed N] [--dt S] [--frames N | --seconds S]\n"
        "                 [--replay FILE] [--record FILE] [--trace FILE|-] [--screenshot FILE]\n"
        "                 [--size WxH] [--fullscreen] [--content DIR] [--dump FILE] [--log] [--stats]\n"
        "                ";
    for (const CommandLineOption& o : extra_)
        synopsis += " [" + o.name + (o.valueName.empty() ? "" : " " + o.valueName) + "]";
    synopsis += " [--version] [--help]\n\n";
    std::string text = synopsis;
    text += usageLine("--headless", "no window: software drawing onto a surface, silent audio");
    text += usageLine("--data-dir DIR", "where saves and analytics go (default: $XDG_DATA_HOME/mirabelto)");
    text += usageLine("--seed N", "seed of the shared random generator");
    text += usageLine("--dt S", "frame time in seconds of a game step, 0.001 to 1 (default 1/60)");
    text += usageLine("--frames N", "stop after N frames");
    text += usageLine("--seconds S", "stop after S seconds of game time");
    text += usageLine("--replay FILE", "play input from a replay file (one JSON object a line)");
    text += usageLine("--record FILE", "write the input of this play as a replay file");
    text += usageLine("--trace FILE|-", "write the trace (JSON lines) to FILE or standard output");
    text += usageLine("--screenshot FILE", "write the last frame as PNG when the run ends");
    text += usageLine("--size WxH", "the game's screen size in pixels (headless surface or window shape)");
    text += usageLine("--fullscreen", "windowed mode on the whole screen");
    text += usageLine("--content DIR", "read content from DIR instead of the built-in places");
    text += usageLine("--dump FILE", "write the scene graph as JSON when the run ends");
    text += usageLine("--log", "write the diagnostic log to stderr and the trace (debug builds)");
    text += usageLine("--stats", "trace live objects and memory each time a scene starts (with --trace)");
    for (const CommandLineOption& o : extra_)
        text += usageLine(o.name + (o.valueName.empty() ? "" : " " + o.valueName), o.help);
    text += usageLine("--version, --help", "");
    text += "\nOptions that take a value also take it after '=': --seed=5.\n";
    return text;
}

std::optional<CommandLine> CommandLine::Parse(const std::vector<std::string>& args_, std::string* error_,
                                              const std::vector<CommandLineOption>& extra_) {
    CommandLine c;
    auto fail = [&](const std::string& message_) -> std::optional<CommandLine> {
        if (error_) *error_ = message_;
        return std::nullopt;
    };
    for (std::size_t i = 0; i < args_.size(); ++i) {
        std::string a = args_[i];
        // "--opt=value": the value is attached; otherwise a value option takes the next argument.
        std::optional<std::string> attached;
        if (a.rfind("--", 0) == 0) {
            const std::size_t eq = a.find('=');
            if (eq != std::string::npos) {
                attached = a.substr(eq + 1);
                a.resize(eq);
            }
        }
        bool valueMissing = false;
        auto value = [&](std::string& out_) {
            if (attached) {
                out_ = *attached;
                return true;
            }
            if (i + 1 >= args_.size()) {
                valueMissing = true;
                return false;
            }
            out_ = args_[++i];
            return true;
        };
        auto flag = [&](bool& out_) -> bool {
            if (attached) return false;
            out_ = true;
            return true;
        };
        auto got = [&](const std::string& v_) {
            return valueMissing ? std::string("nothing") : "'" + v_ + "'";
        };
        std::string v;
        if (a == "--headless" || a == "--fullscreen" || a == "--log" || a == "--stats" || a == "--version" ||
            a == "--help" || a == "-h") {
            bool& target = a == "--headless"     ? c.headless
                           : a == "--fullscreen" ? c.fullscreen
                           : a == "--log"        ? c.log
                           : a == "--stats"      ? c.stats
                           : a == "--version"    ? c.version
                                                 : c.help;
            if (!flag(target)) return fail(a + " takes no value");
        } else if (a == "--data-dir" || a == "--replay" || a == "--record" || a == "--trace" ||
                   a == "--screenshot" || a == "--content" || a == "--dump") {
            if (!value(v) || v.empty()) return fail(a + " needs a value");
            std::string& target = a == "--data-dir"     ? c.dataDir
                                  : a == "--replay"     ? c.replay
                                  : a == "--record"     ? c.record
                                  : a == "--trace"      ? c.trace
                                  : a == "--screenshot" ? c.screenshot
                                  : a == "--content"    ? c.content
                                                        : c.dump;
            target = v;
        } else if (a == "--seed") {
            std::uint64_t s = 0;
            if (!value(v) || !parseU64(v, s)) return fail("--seed needs a whole number, got " + got(v));
            c.seed = s;
        } else if (a == "--dt") {
            // Checked as the float the loop steps with: 1e-300 is a double but a float zero.
            double d = 0;
            const float f = value(v) && parseDouble(v, d) ? float(d) : 0.0f;
            if (!(f >= MIN_DT && f <= MAX_DT))
                return fail("--dt needs a frame time in seconds from 0.001 to 1, got " + got(v));
            c.dt = f;
            c.dtGiven = true;
        } else if (a == "--frames") {
            long n = 0;
            if (!value(v) || !parseLong(v, n) || n < 0)
                return fail("--frames needs a whole number, got " + got(v));
            c.frames = n;
        } else if (a == "--seconds") {
            double s = 0;
            if (!value(v) || !parseDouble(v, s) || s < 0)
                return fail("--seconds needs a number, got " + got(v));
            c.seconds = s;
        } else if (a == "--size") {
            if (!value(v) || !parseSize(v, c.size)) return fail("--size needs WxH in pixels, got " + got(v));
        } else {
            const CommandLineOption* option = nullptr;
            for (const CommandLineOption& o : extra_)
                if (o.name == a) option = &o;
            if (!option) return fail("unknown option '" + a + "'");
            if (option->valueName.empty()) {
                if (attached) return fail(a + " takes no value");
            } else if (!value(v)) {
                return fail(a + " needs a value");
            }
            const std::string problem = option->take ? option->take(v) : std::string();
            if (!problem.empty()) return fail(problem);
        }
    }
    if (c.frames && c.seconds) return fail("--frames and --seconds cannot be used together");
    return c;
}

}  // namespace mirabelto

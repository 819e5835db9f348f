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

}  // namespace

std::string CommandLine::Usage() {
    return "usage: mirabelto [--headless] [--data-dir DIR] [--seed N] [--dt S] [--frames N | --seconds S]\n"
           "                 [--replay FILE] [--record FILE] [--autoplay right|wrong|mixed] [--trace "
           "FILE|-]\n"
           "                 [--screenshot FILE] [--ads fill|nofill] [--size WxH] [--fullscreen]\n"
           "                 [--content DIR] [--dump FILE] [--log] [--version] [--help]\n"
           "\n"
           "  --headless        no window: software drawing onto a surface, silent audio, fixed frame time\n"
           "  --data-dir DIR    where saves and analytics go (default: $XDG_DATA_HOME/mirabelto)\n"
           "  --seed N          seed of the shared random generator\n"
           "  --dt S            frame time in seconds of a headless frame (default 1/60)\n"
           "  --frames N        stop after N frames\n"
           "  --seconds S       stop after S seconds of game time\n"
           "  --replay FILE     play input from a replay file (one JSON object a line)\n"
           "  --record FILE     write the input of this play as a replay file\n"
           "  --autoplay MODE   press the buttons by itself: right, wrong or mixed calls\n"
           "  --trace FILE|-    write the trace (JSON lines) to FILE or standard output\n"
           "  --screenshot FILE write the last frame as PNG when the run ends\n"
           "  --ads fill|nofill whether the ads stand-in fills ad requests\n"
           "  --size WxH        the game's screen size in pixels (headless surface or window shape)\n"
           "  --fullscreen      windowed mode on the whole screen\n"
           "  --content DIR     read content from DIR instead of the built-in places\n"
           "  --dump FILE       write the scene graph as JSON when the run ends\n"
           "  --log             write the diagnostic log to stderr and the trace (debug builds)\n"
           "  --version, --help\n";
}

std::optional<CommandLine> CommandLine::Parse(const std::vector<std::string>& args_, std::string* error_) {
    CommandLine c;
    auto fail = [&](const std::string& message_) -> std::optional<CommandLine> {
        if (error_) *error_ = message_;
        return std::nullopt;
    };
    for (std::size_t i = 0; i < args_.size(); ++i) {
        const std::string& a = args_[i];
        auto value = [&](std::string& out_) {
            if (i + 1 >= args_.size()) return false;
            out_ = args_[++i];
            return true;
        };
        std::string v;
        if (a == "--headless")
            c.headless = true;
        else if (a == "--fullscreen")
            c.fullscreen = true;
        else if (a == "--log")
            c.log = true;
        else if (a == "--version")
            c.version = true;
        else if (a == "--help" || a == "-h")
            c.help = true;
        else if (a == "--data-dir" || a == "--replay" || a == "--record" || a == "--trace" ||
                 a == "--screenshot" || a == "--content" || a == "--dump") {
            if (!value(v) || v.empty()) return fail(a + " needs a value");
            if (a == "--data-dir")
                c.dataDir = v;
            else if (a == "--replay")
                c.replay = v;
            else if (a == "--record")
                c.record = v;
            else if (a == "--trace")
                c.trace = v;
            else if (a == "--screenshot")
                c.screenshot = v;
            else if (a == "--content")
                c.content = v;
            else
                c.dump = v;
        } else if (a == "--seed") {
            std::uint64_t s = 0;
            if (!value(v) || !parseU64(v, s)) return fail("--seed needs a whole number, got '" + v + "'");
            c.seed = s;
        } else if (a == "--dt") {
            double d = 0;
            if (!value(v) || !parseDouble(v, d) || d <= 0 || d > 1)
                return fail("--dt needs a frame time in seconds (0 < S <= 1), got '" + v + "'");
            c.dt = float(d);
            c.dtGiven = true;
        } else if (a == "--frames") {
            long n = 0;
            if (!value(v) || !parseLong(v, n) || n < 0)
                return fail("--frames needs a whole number, got '" + v + "'");
            c.frames = n;
        } else if (a == "--seconds") {
            double s = 0;
            if (!value(v) || !parseDouble(v, s) || s < 0)
                return fail("--seconds needs a number, got '" + v + "'");
            c.seconds = s;
        } else if (a == "--autoplay") {
            if (!value(v) || (v != "right" && v != "wrong" && v != "mixed"))
                return fail("--autoplay takes right, wrong or mixed, got '" + v + "'");
            c.autoplay = v;
        } else if (a == "--ads") {
            if (!value(v) || (v != "fill" && v != "nofill"))
                return fail("--ads takes fill or nofill, got '" + v + "'");
            c.ads = v;
        } else if (a == "--size") {
            if (!value(v) || !parseSize(v, c.size))
                return fail("--size needs WxH in pixels, got '" + v + "'");
        } else {
            return fail("unknown option '" + a + "'");
        }
    }
    if (c.frames && c.seconds) return fail("--frames and --seconds cannot be used together");
    return c;
}

}  // namespace mirabelto

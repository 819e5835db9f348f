/*
 * Turns the program's argument words into a CommandLine and writes the usage text from the same
 * table of option rows. The rows hold closures that write straight into one CommandLine, which
 * must therefore be alive whenever they are called. Parse builds the rows over its own result,
 * derives getopt_long's tables from them and passes each value it meets to the row's take,
 * stopping at the first problem. Usage gets the rows through Options, which strips those closures,
 * and lays them out with the word-wrapping helpers.
 */
#include "engine/host/CommandLine.h"

#include <getopt.h>

#include <charconv>
#include <cmath>

namespace mirabelto {
namespace {

// The read must end where the text ends, so "12x" fails although from_chars read 12, and that 12
// may be left in out_. Empty text, a leading '+' or blank, and a value beyond long fail too.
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

// stod stops at the first character it cannot use, so "1.5s" gives used = 3 against a size of 4
// and fails. It also reads "inf" and "nan", which isfinite turns away.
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

// "640x480" splits at the first 'x' into 640 and 480; in "640x480x2" the second part is "480x2",
// which parseLong refuses. The range is checked while the sides are still long, before they narrow
// to int. out_ is written only on success, so the --size row can pass c.size directly.
bool parseSize(const std::string& s_, IntSize& out_) {
    const std::size_t x = s_.find('x');
    if (x == std::string::npos) return false;
    long w = 0, h = 0;
    if (!parseLong(s_.substr(0, x), w) || !parseLong(s_.substr(x + 1), h)) return false;
    if (w < 16 || h < 16 || w > 8192 || h > 8192) return false;
    out_ = {int(w), int(h)};
    return true;
}

std::string got(const std::string& v_) {
    return "'" + v_ + "'";
}

// The runtime's options, in the order the usage lists them, writing into `c_`.
std::vector<CommandLineOption> runtimeOptions(CommandLine& c_) {
    // The closure's reference binds to the CommandLine field itself, not to the parameter, so it
    // stays valid after this function returns, for as long as that CommandLine lives.
    auto flag = [](bool& out_) {
        return [&out_](const std::string&) -> std::string {
            out_ = true;
            return "";
        };
    };
    auto text = [](std::string& out_) {
        return [&out_](const std::string& v_) -> std::string {
            out_ = v_;
            return "";
        };
    };
    CommandLine& c = c_;
    return {
        {"--headless", "", "no window: software drawing onto a surface, silent audio", flag(c.headless)},
        {"--data-dir", "DIR", "where saves and analytics go (default: $XDG_DATA_HOME/mirabelto)",
         text(c.dataDir)},
        {"--seed", "N", "seed of the shared random generator (headless default 0)",
         [&c](const std::string& v_) -> std::string {
             std::uint64_t s = 0;
             if (!parseU64(v_, s)) return "--seed needs a whole number, got " + got(v_);
             c.seed = s;
             return "";
         }},
        {"--dt", "S", "frame time in seconds of a game step, 0.001 to 1 (default 1/60)",
         [&c](const std::string& v_) -> std::string {
             // Checked as the float the loop steps with: 1e-300 is a double but a float zero.
             double d = 0;
             // Text that does not parse becomes 0, which is below MIN_DT, so one range check
             // covers both cases. Narrowing first also lets "0.001" through: as a double it is
             // slightly less than the float MIN_DT, as a float it is equal.
             const float f = parseDouble(v_, d) ? float(d) : 0.0f;
             if (!(f >= CommandLine::MIN_DT && f <= CommandLine::MAX_DT))
                 return "--dt needs a frame time in seconds from 0.001 to 1, got " + got(v_);
             c.dt = f;
             c.dtGiven = true;
             return "";
         }},
        {"--frames", "N", "stop after N frames",
         [&c](const std::string& v_) -> std::string {
             long n = 0;
             if (!parseLong(v_, n) || n < 0) return "--frames needs a whole number, got " + got(v_);
             c.frames = n;
             return "";
         }},
        {"--seconds", "S", "stop after S seconds of game time",
         [&c](const std::string& v_) -> std::string {
             double s = 0;
             if (!parseDouble(v_, s) || s < 0) return "--seconds needs a number, got " + got(v_);
             c.seconds = s;
             return "";
         }},
        {"--replay", "FILE", "play input from a replay file (one JSON object a line)", text(c.replay)},
        {"--record", "FILE", "write the input of a windowed play as a replay file", text(c.record)},
        {"--trace", "FILE|-", "write the trace (JSON lines) to FILE or standard output", text(c.trace)},
        {"--screenshot", "FILE", "write the last frame as PNG when the run ends", text(c.screenshot)},
        {"--size", "WxH", "the game's screen size in pixels (headless surface or window shape)",
         [&c](const std::string& v_) -> std::string {
             if (!parseSize(v_, c.size)) return "--size needs WxH in pixels, got " + got(v_);
             return "";
         }},
        {"--fullscreen", "", "start the window on the whole screen (F11 or Alt+Enter toggles it)",
         flag(c.fullscreen)},
        {"--content", "DIR", "read content from DIR instead of the program's own", text(c.content)},
        {"--dump", "FILE", "write the scene graph as JSON when the run ends", text(c.dump)},
        {"--log", "", "write the diagnostic log to stderr and the trace (debug builds)", flag(c.log)},
        {"--stats", "", "trace live objects and memory each time a scene starts (with --trace)",
         flag(c.stats)},
    };
}

// The options every program has, listed last.
std::vector<CommandLineOption> standardOptions(CommandLine& c_) {
    // These rows only set a flag and parsing goes on, so a bad option after --help still makes
    // Parse fail.
    CommandLine& c = c_;
    return {
        {"--version", "", "print the version and exit",
         [&c](const std::string&) -> std::string {
             c.version = true;
             return "";
         },
         'V'},
        {"--help", "", "print this help and exit",
         [&c](const std::string&) -> std::string {
             c.help = true;
             return "";
         },
         'h'},
    };
}

std::vector<CommandLineOption> allOptions(CommandLine& c_, const std::vector<CommandLineOption>& extra_) {
    std::vector<CommandLineOption> rows = runtimeOptions(c_);
    rows.insert(rows.end(), extra_.begin(), extra_.end());
    for (CommandLineOption& o : standardOptions(c_)) rows.push_back(std::move(o));
    return rows;
}

// Words joined by blanks into lines of at most `columns_`; the first line starts with `first_`,
// the others with `indent_` blanks.
std::string wrapWords(const std::vector<std::string>& words_, const std::string& first_, std::size_t indent_,
                      std::size_t columns_) {
    std::string out;
    std::string line = first_;
    // Tells whether the line has a word yet, since it already holds the lead or the indent.
    // Without it, a first word too long for the line would push out a line holding no word.
    bool lineEmpty = true;
    for (const std::string& w : words_) {
        // The 1 is the joining blank: with 10 columns, "abc defg" (8) and "hi" make 11, so "hi"
        // starts a new line.
        if (!lineEmpty && line.size() + 1 + w.size() > columns_) {
            out += line + "\n";
            line = std::string(indent_, ' ');
            lineEmpty = true;
        }
        if (!lineEmpty) line += ' ';
        line += w;
        lineEmpty = false;
    }
    return out + line + "\n";
}

std::vector<std::string> splitWords(const std::string& text_) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < text_.size()) {
        const std::size_t start = text_.find_first_not_of(' ', at);
        if (start == std::string::npos) break;
        const std::size_t end = std::min(text_.find(' ', start), text_.size());
        words.push_back(text_.substr(start, end - start));
        at = end;
    }
    return words;
}

std::string spelled(const CommandLineOption& o_) {
    const std::string value = o_.valueName.empty() ? "" : " " + o_.valueName;
    return (o_.shortName ? std::string("-") + o_.shortName + ", " : std::string("    ")) + o_.name + value;
}

// Why getopt_long refused `word_`: an unknown name, or a prefix of several.
std::string unknownOption(const std::string& word_, const std::vector<CommandLineOption>& rows_) {
    if (word_.rfind("--", 0) != 0) return "unknown option '" + word_ + "'";
    // Cuts a value off, so "--se=5" is looked up as "--se" and reported as ambiguous between
    // --seed and --seconds.
    const std::string name = word_.substr(0, word_.find('='));
    std::string matches;
    int count = 0;
    // Without this check a name of just the two dashes would be a prefix of every long option and
    // match them all.
    if (name.size() > 2)
        for (const CommandLineOption& o : rows_)
            if (o.name.rfind(name, 0) == 0) {
                matches += (count++ ? ", " : "") + o.name;
            }
    if (count > 1) return "option '" + name + "' is ambiguous (" + matches + ")";
    return "unknown option '" + name + "'";
}

// getopt_long's codes for options without a short name start past every character.
constexpr int LONG_ONLY = 0x100;

}  // namespace

std::string CommandLine::Wrap(const std::string& text_, std::size_t indent_, std::size_t columns_) {
    return wrapWords(splitWords(text_), std::string(indent_, ' '), indent_, columns_);
}

std::vector<CommandLineOption> CommandLine::Options(const std::vector<CommandLineOption>& extra_) {
    CommandLine scratch;
    std::vector<CommandLineOption> rows = allOptions(scratch, extra_);
    for (CommandLineOption& o : rows) o.take = nullptr;  // they would write into `scratch`
    return rows;
}

std::string CommandLine::Usage(const std::vector<CommandLineOption>& extra_) {
    const std::vector<CommandLineOption> rows = Options(extra_);
    std::vector<std::string> synopsis;
    for (const CommandLineOption& o : rows) {
        // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) about "[" + string.
        std::string item = "[";
        if (o.shortName) item.append("-").append(1, o.shortName).append("|");
        item += o.name;
        if (!o.valueName.empty()) item.append(" ").append(o.valueName);
        synopsis.push_back(item + "]");
    }
    const std::string lead = "usage: mirabelto ";
    std::string text = wrapWords(synopsis, lead, lead.size(), USAGE_COLUMNS) + "\n";
    // Descriptions start in one column; an option too wide for it has its description below.
    constexpr std::size_t column = 24;
    for (const CommandLineOption& o : rows) {
        const std::string head = "  " + spelled(o);
        // At least two blanks must fit between head and description: "--data-dir DIR" makes a head
        // of 20 and gets 4 blanks, while "--screenshot FILE" makes one of 23 and its description
        // moves to the next line.
        if (head.size() + 2 <= column) {
            text += wrapWords(splitWords(o.help), head + std::string(column - head.size(), ' '), column,
                              USAGE_COLUMNS);
        } else {
            text += head + "\n" + Wrap(o.help, column);
        }
    }
    text += "\n";
    text += Wrap(
        "Options that take a value also take it after '=' (--seed=5), and a long option may "
        "be shortened to any prefix that names only it (--scr for --screenshot). "
        "--frames and --seconds cannot be used together.",
        0);
    return text;
}

std::optional<CommandLine> CommandLine::Parse(const std::vector<std::string>& args_, std::string* error_,
                                              const std::vector<CommandLineOption>& extra_) {
    CommandLine c;
    // The closures write into c, and the getopt table below points into the names held here, so
    // both must stay in place until the loop ends.
    const std::vector<CommandLineOption> rows = allOptions(c, extra_);
    auto fail = [&](const std::string& message_) -> std::optional<CommandLine> {
        if (error_) *error_ = message_;
        return std::nullopt;
    };

    std::vector<option> longs;
    // ':' first: a missing value is told apart from an unknown option.
    std::string shorts = ":";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const CommandLineOption& o = rows[i];
        const int has = o.valueName.empty() ? no_argument : required_argument;
        // Options with a short name come back as that character, the others as 0x100 plus their
        // row index: --seed in row 2 gets 0x102, which rowOf turns back into the row.
        const int code = o.shortName ? o.shortName : LONG_ONLY + int(i);
        // getopt_long wants the name without dashes, so the + 2 relies on each name starting with
        // "--". The null flag pointer makes it return the code instead of storing it.
        longs.push_back({o.name.c_str() + 2, has, nullptr, code});
        if (o.shortName) shorts += std::string(1, o.shortName) + (has == no_argument ? "" : ":");
    }
    longs.push_back({nullptr, 0, nullptr, 0});
    auto rowOf = [&](int code_) -> const CommandLineOption* {
        if (code_ >= LONG_ONLY && code_ - LONG_ONLY < int(rows.size())) return &rows[code_ - LONG_ONLY];
        for (const CommandLineOption& o : rows)
            if (o.shortName && o.shortName == code_) return &o;
        return nullptr;
    };

    // getopt_long reorders the pointers (operands last), never the strings.
    std::vector<std::string> words{"mirabelto"};
    words.insert(words.end(), args_.begin(), args_.end());
    std::vector<char*> argv;
    // These pointers go into the strings held by words, so that vector must not grow from here on.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const int argc = int(words.size());

    optind = 0;  // glibc: start afresh, as if no parse had run before
    opterr = 0;  // the caller prints the one line
    for (;;) {
        const int code = getopt_long(argc, argv.data(), shorts.c_str(), longs.data(), nullptr);
        if (code == -1) break;
        const std::string word = optind >= 1 && optind <= argc && argv[optind - 1] ? argv[optind - 1] : "";
        if (code == ':') {
            const CommandLineOption* o = rowOf(optopt);
            return fail((o ? o->name : word) + " needs a value");
        }
        if (code == '?') {
            // glibc sets optopt to the option's code when a flag was given a value (--headless=1),
            // to the character for an unknown short option, and to 0 for an unknown or ambiguous
            // long one. The three returns follow these cases.
            if (const CommandLineOption* o = optopt ? rowOf(optopt) : nullptr)
                return fail(o->name + " takes no value");
            if (optopt) return fail(std::string("unknown option '-") + char(optopt) + "'");
            return fail(unknownOption(word, rows));
        }
        const CommandLineOption* o = rowOf(code);
        if (!o) return fail("unknown option '" + word + "'");
        const std::string value = optarg ? optarg : "";
        // getopt_long accepts "--seed=" with an empty value, so that is refused here, before take
        // sees it.
        if (!o->valueName.empty() && value.empty()) return fail(o->name + " needs a value");
        // A row without a take is accepted and ignored, as calling an empty std::function would
        // throw. A repeated option runs again, so the last --seed wins.
        const std::string problem = o->take ? o->take(value) : std::string();
        if (!problem.empty()) return fail(problem);
    }
    if (optind < argc) return fail("unexpected argument '" + std::string(argv[optind]) + "'");
    // Tests whether both were given, not their values: --frames 0 with --seconds 0 is refused too.
    if (c.frames && c.seconds) return fail("--frames and --seconds cannot be used together");
    return c;
}

}  // namespace mirabelto

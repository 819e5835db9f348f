// The web build's stand-ins for what Emscripten's C++ library lacks (web/compat): float to_chars
// and from_chars must give what the desktop's library gives, since saves and the dump are written
// and read with them. The expected texts are the desktop library's (GCC 12) for the same values.
// Built for Node by the web build and run as a web test.
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>

namespace {

// Failures are counted rather than fatal, so one run reports every wrong case; main turns the
// count into the exit code.
int g_failures = 0;

void expect(bool ok_, const std::string& what_) {
    if (!ok_) {
        std::printf("FAIL %s\n", what_.c_str());
        ++g_failures;
    }
}

// to_chars writes no terminating zero, so the string is built from the range up to r.ptr. An error
// becomes "(error)", which matches no expected text and so shows up as a failure.
template <class F_>
std::string text(F_ v_) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v_);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : "(error)";
}

struct FloatCase {
    float value;
    const char* text;
};
struct DoubleCase {
    double value;
    const char* text;
};

}  // namespace

int main() {
    // The expected text has the fewest digits that read back as the same float, in fixed or
    // scientific form, whichever is shorter; a tie goes to fixed. 0.0001 takes 6 characters
    // against 5 for "1e-04", so scientific wins; "0.001" and "1e-03" both take 5, so fixed does.
    const FloatCase floats[] = {
        {0.0f, "0"},
        {-0.0f, "-0"},
        {1.0f, "1"},
        {100.0f, "100"},
        {0.5f, "0.5"},
        {0.35f, "0.35"},
        {0.1f, "0.1"},
        {1e6f, "1e+06"},
        {1234567.0f, "1234567"},
        {12345678.0f, "12345678"},
        {123456792.0f, "123456792"},
        {1e-5f, "1e-05"},
        {1e-4f, "1e-04"},
        {0.001f, "0.001"},
        {3.40282347e+38f, "3.4028235e+38"},
        {1.17549435e-38f, "1.1754944e-38"},
        {1.40129846e-45f, "1e-45"},
        {-2.5f, "-2.5"},
        {0.8f, "0.8"},
        {1.0f / 3.0f, "0.33333334"},
        {16777216.0f, "16777216"},
        {1e21f, "1e+21"},
        {1e10f, "1e+10"},
        {100000.0f, "1e+05"},
    };
    for (const FloatCase& c : floats) {
        expect(text(c.value) == c.text, "to_chars(float " + std::string(c.text) + ") gave " + text(c.value));
        float back = -1;
        const std::string s = c.text;
        const auto r = std::from_chars(s.data(), s.data() + s.size(), back);
        // The whole text must be consumed. Bits are compared because -0.0f == 0.0f would hide a
        // lost sign.
        expect(r.ec == std::errc() && r.ptr == s.data() + s.size() &&
                   std::bit_cast<std::uint32_t>(back) == std::bit_cast<std::uint32_t>(c.value),
               "from_chars(float " + s + ") reads back the same bits");
    }
    // Doubles need up to 17 significant digits, as 0.30000000000000004 does to differ from 0.3.
    // These are only written, not read back.
    const DoubleCase doubles[] = {
        {0.1, "0.1"},
        {1.0 / 3.0, "0.3333333333333333"},
        {1e22, "1e+22"},
        {1e21, "1e+21"},
        {123456789012345680.0, "123456789012345680"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {100.0, "100"},
        {0.30000000000000004, "0.30000000000000004"},
        {46.483333333333334, "46.483333333333334"},
    };
    for (const DoubleCase& c : doubles)
        expect(text(c.value) == c.text, "to_chars(double " + std::string(c.text) + ") gave " + text(c.value));
    expect(text(std::numeric_limits<float>::infinity()) == "inf", "to_chars(inf)");
    expect(text(-std::numeric_limits<double>::infinity()) == "-inf", "to_chars(-inf)");
    expect(text(std::numeric_limits<float>::quiet_NaN()) == "nan", "to_chars(nan)");

    // A buffer too small is refused, not overrun.
    {
        // "0.3333" needs six characters and three are given; on this error the returned pointer
        // must be the end of the buffer.
        char small[3];
        const auto r = std::to_chars(small, small + sizeof small, 0.3333f);
        expect(r.ec == std::errc::value_too_large && r.ptr == small + sizeof small,
               "a short buffer is refused");
    }
    // What from_chars reads, and where it stops: as the standard has it, not as strtod does.
    struct Parse {
        const char* in;
        std::errc ec;
        int used;  // characters read
        double value;
    };
    // "0x10" stops after the "0", where strtod would read 16, and leading blanks or a plus sign
    // are refused. "1e999" counts all 5 characters as read: the text is well formed, only its
    // value does not fit.
    const Parse parses[] = {
        {"1.5", std::errc(), 3, 1.5},
        {"-0.25x", std::errc(), 5, -0.25},
        {"1e3", std::errc(), 3, 1000},
        {" 1", std::errc::invalid_argument, 0, 0},
        {"+1", std::errc::invalid_argument, 0, 0},
        {"abc", std::errc::invalid_argument, 0, 0},
        {"", std::errc::invalid_argument, 0, 0},
        {"0x10", std::errc(), 1, 0},
        {"1e999", std::errc::result_out_of_range, 5, 0},
        {"inf", std::errc(), 3, INFINITY},
    };
    for (const Parse& p : parses) {
        const std::string s = p.in;
        double v = 0;
        const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
        // The value is compared only when success is expected; on an error, just the code and the
        // stopping place count.
        const bool ok = r.ec == p.ec && r.ptr - s.data() == p.used && (p.ec != std::errc() || v == p.value);
        expect(ok, "from_chars(\"" + s + "\")");
    }
    {
        // 1e39 would fit a double but exceeds the largest float, about 3.4e38. The 7 is a marker
        // that shows whether the failed call wrote to f.
        float f = 7;
        const std::string s = "1e39";
        const auto r = std::from_chars(s.data(), s.data() + s.size(), f);
        expect(r.ec == std::errc::result_out_of_range && f == 7,
               "a float out of range is refused and left as it was");
    }
    std::printf("%s: %d failures\n", g_failures ? "FAIL" : "ok", g_failures);
    // A nonzero exit code is how the run as a whole reports failure.
    return g_failures ? 1 : 0;
}

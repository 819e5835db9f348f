/*
 * Checks which links may be opened and how an accepted one reaches the program that opens it. The
 * policy is tested alone on a table of links; the opener is then run for real with a shell script
 * in its place, which writes what it received to a file in a temporary folder. The tests poll that
 * folder, because the script runs as a separate process. The headless opener starts nothing, so
 * its trace is read instead.
 */
#include "platform/sdl/SdlLinkOpener.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/Trace.h"
#include "platform/sdl/ChildProcess.h"
#include "platform/sdl/HeadlessLinkOpener.h"
#include "platform/sdl/LinkPolicy.h"
#include "platform/sdl/SdlTestSupport.h"

namespace mirabelto::test {
namespace {

namespace fs = std::filesystem;

TEST(LinkPolicy, OnlyPlainWebLinksPass) {
    struct Case {
        const char* url;
        bool ok;
    };
    // The scheme is matched without regard to case, and a host must follow it. Spaces and control
    // characters are refused wherever they stand, while shell characters such as $( ) and & pass,
    // since they are legal in a query.
    const Case cases[] = {
        {"https://mirabelto.example.org/store", true},
        {"HTTP://X.TEST/", true},
        {"https://x.test/?q=1&r=$(id)", true},
        {"ftp://x.test/file", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"mailto:a@x.test", false},
        {"", false},
        {"http://", false},
        {"http://a b", false},
        {"https://x.test/a b;rm -rf ~", false},
        {"https://x.test/\n", false},
        {"https://x.test/\x7f", false},
        {" https://x.test/", false},
        {"httpsx://x.test/", false},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(IsOpenableLink(c.url, &why), c.ok) << '"' << c.url << '"';
        // A reason must be given exactly when the link is refused; the string is new for each
        // case, so no earlier reason lingers.
        EXPECT_EQ(why.empty(), c.ok) << '"' << c.url << "\": " << why;
    }
}

class SdlLinkOpenerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Records its arguments, NUL-separated, in a file of its own, then renames it into place
        // so the test never reads a half-written record.
        m_script = m_dir.File("opener.sh");
        // $$ is the shell's process id, so two runs never share a record while both are alive. A
        // NUL cannot occur inside an argument, which makes it a separator that keeps spaces and
        // newlines intact.
        std::ofstream(m_script) << "#!/bin/sh\n"
                                   "dir=$(dirname \"$0\")\n"
                                   "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$dir/call.$$\"\n"
                                   "mv \"$dir/call.$$\" \"$dir/done.$$\"\n";
        chmod(m_script.c_str(), 0755);
    }
    // Every record written so far, after waiting (at most a few seconds) for `want_` of them.
    std::vector<std::vector<std::string>> Records(std::size_t want_) {
        std::vector<std::vector<std::string>> records;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            // Each pass reads the folder afresh; without this, records found in an earlier pass
            // would be counted twice.
            records.clear();
            for (const auto& entry : fs::directory_iterator(m_dir.Path())) {
                // Skips the script itself and any call.* file still being written.
                if (entry.path().filename().string().rfind("done.", 0) != 0) continue;
                std::ifstream in(entry.path(), std::ios::binary);
                std::vector<std::string> argv;
                for (std::string arg; std::getline(in, arg, '\0');) argv.push_back(arg);
                records.push_back(argv);
            }
            // On a timeout this returns what there is, possibly nothing, so callers must check the
            // count before indexing.
            if (records.size() >= want_ || std::chrono::steady_clock::now() > deadline) return records;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    TempDir m_dir;
    std::string m_script;
};

TEST_F(SdlLinkOpenerTest, LinkArrivesAsOneUninterpretedArgument) {
    SdlLinkOpener opener(m_script);
    for (const char* bad : {"ftp://x.test/", "javascript:alert(1)", "file:///etc/passwd", "", "http://a b"})
        EXPECT_FALSE(opener.Open(bad)) << bad;
    // Passed through a shell command line, & would end the command and $(id) would be replaced by
    // its output; the record shows whether the text arrived whole.
    const std::string url = "https://x.test/?q=1&r=$(id)";
    ASSERT_TRUE(opener.Open(url));
    const auto records = Records(1);
    // Only the accepted link started the opener, and the shell saw nothing to expand.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], (std::vector<std::string>{url}));
}

TEST_F(SdlLinkOpenerTest, MissingOpenerIsReportedNotFatal) {
    // The failure to start has to come back to the caller as false, not just end the child
    // process.
    SdlLinkOpener opener(m_dir.File("no-such-opener"));
    EXPECT_FALSE(opener.Open("https://x.test/"));
}

TEST_F(SdlLinkOpenerTest, TheOpenerGetsTheEnvironmentTheGameWasGiven) {
    // What the game sets for itself (the window's class, the unread compose table) must not reach
    // a browser it starts; what the player set reaches it unchanged, and is not overwritten.
    setenv("MIRABELTO_TEST_GIVEN", "the player's", 1);
    // Clears any value inherited from the test's own surroundings, so that this name counts as not
    // given.
    unsetenv("MIRABELTO_TEST_OWN");
    ChildProcess::SetForThisProcess("MIRABELTO_TEST_GIVEN", "the game's");
    ChildProcess::SetForThisProcess("MIRABELTO_TEST_OWN", "the game's");
    EXPECT_STREQ(std::getenv("MIRABELTO_TEST_GIVEN"), "the player's");
    EXPECT_STREQ(std::getenv("MIRABELTO_TEST_OWN"), "the game's");
    // Replaces the script's text but keeps the file, and with it the executable mode that SetUp
    // gave it.
    std::ofstream(m_script)
        << "#!/bin/sh\n"
           "dir=$(dirname \"$0\")\n"
           "printf '%s\\0' \"${MIRABELTO_TEST_GIVEN-unset}\" \"${MIRABELTO_TEST_OWN-unset}\" "
           "\"$1\" > \"$dir/call.$$\"\n"
           "mv \"$dir/call.$$\" \"$dir/done.$$\"\n";
    SdlLinkOpener opener(m_script);
    ASSERT_TRUE(opener.Open("https://x.test/"));
    const auto records = Records(1);
    ASSERT_EQ(records.size(), 1u);
    // In the script ${NAME-unset} prints "unset" just for a variable that does not exist; one
    // passed on as empty would give an empty string and fail here.
    EXPECT_EQ(records[0], (std::vector<std::string>{"the player's", "unset", "https://x.test/"}));
}

TEST(HeadlessLinkOpener, RecordsTheLinkInTheTrace) {
    std::ostringstream trace;
    Trace::OpenStream(&trace);
    HeadlessLinkOpener opener;
    EXPECT_TRUE(opener.Open("https://x.test/store"));
    EXPECT_FALSE(opener.Open("javascript:alert(1)"));
    Trace::Close();
    std::istringstream lines(trace.str());
    std::vector<std::string> links;
    for (std::string line; std::getline(lines, line);) {
        const auto j = nlohmann::json::parse(line);
        if (j["ev"] == "link") links.push_back(j["url"]);
    }
    // The refused link must leave no link event, so a single entry is expected from two calls.
    EXPECT_EQ(links, (std::vector<std::string>{"https://x.test/store"}));
}

}  // namespace
}  // namespace mirabelto::test

/*
 * Builds the help and version texts as strings and leaves the printing to the caller. The help
 * starts with the usage text that CommandLine makes from the game's options, then appends fixed
 * sections for keys, environment, exit status and bug reports. The environment and exit status
 * lists share one two-column formatter, each with its own column width.
 */
#include "cli/Help.h"

#include "mirabelto/BuildConfig.h"
#include "mirabelto/GameBuildConfig.h"

namespace mirabelto {
namespace {

// A two-column list, the second column wrapped under itself.
std::string table(const std::vector<std::pair<std::string, std::string>>& rows_, std::size_t column_) {
    const std::size_t column = column_;
    std::string text;
    for (const auto& [left, right] : rows_) {
        const std::string head = "  " + left;
        const std::string body = CommandLine::Wrap(right, column);
        // The wrapped body carries its indent on the first line too, so the label replaces as many
        // leading characters. With column 6, "  0" is 3 long and 3 + 2 fits, so 3 characters are
        // cut. With column 26, "  DISPLAY, WAYLAND_DISPLAY" is 26 long and does not fit, so it
        // gets a line of its own.
        text += head.size() + 2 <= column ? head + body.substr(head.size()) : head + "\n" + body;
    }
    return text;
}

}  // namespace

std::string ProgramHelp(const std::vector<CommandLineOption>& gameOptions_) {
    std::string text = CommandLine::Usage(gameOptions_);
    text += "\nKeys: F11 or Alt+Enter switches between the window and the whole screen.\n";
    text += "\nEnvironment:\n";
    text += table(
        {
            {"XDG_DATA_HOME", "saves go to $XDG_DATA_HOME/mirabelto when it is an absolute path"},
            {"HOME", "otherwise to $HOME/.local/share/mirabelto; with neither, saves live in memory"},
            {"MIRABELTO_FONT", "a font file for the labels instead of the one fontconfig finds"},
            {"DISPLAY, WAYLAND_DISPLAY", "the display the window opens on"},
            {"SDL_VIDEODRIVER", "asks SDL for a video driver by name"},
        },
        26);
    text += "\nExit status:\n";
    // This list is plain text, not tied to the codes the program returns, so a changed exit status
    // has to be edited here as well.
    text += table(
        {
            {"0", "a normal end, --help, --version"},
            {"1",
             "an I/O failure: no window can be opened, the content is not where the program looks, "
             "a --trace, --record, --screenshot or --dump file cannot be written, or memory or threads ran "
             "out"},
            {"2",
             "a usage error: a bad option or value, a bad --replay file, a --data-dir that is no "
             "folder, a --content folder without Scenes/Boot.json"},
        },
        6);
    text += "\nReport bugs at " + std::string(game::build::BugUrl) + "\n";
    return text;
}

std::string ProgramVersion() {
    return "mirabelto " + std::string(build::Version) + "\n";
}

}  // namespace mirabelto

/*
 * Builds the table of the game's own command-line options: each has a name, a value pattern, a
 * help text and a parser that checks the value before storing it in the caller's options. A parser
 * answers with an empty string when it took the value, and otherwise with a message, leaving the
 * options as they were. SetUpGame acts on the stored autoplay and scene texts later.
 */
#include "game/run/GameCommandLine.h"

#include "game/run/UntilScene.h"

namespace mirabelto::game {

std::vector<CommandLineOption> GameCommandLineOptions(GameOptions& options_) {
    std::vector<CommandLineOption> options;
    options.push_back({"--autoplay", "right|wrong|mixed",
                       "press the buttons by itself: right, wrong or mixed calls",
                       [&options_](const std::string& v_) -> std::string {
                           if (v_ != "right" && v_ != "wrong" && v_ != "mixed")
                               return "--autoplay takes right, wrong or mixed, got '" + v_ + "'";
                           options_.autoplay = v_;
                           return "";
                       }});
    options.push_back({"--ads", "fill|nofill", "whether the ads stand-in fills ad requests (default fill)",
                       [&options_](const std::string& v_) -> std::string {
                           if (v_ != "fill" && v_ != "nofill")
                               return "--ads takes fill or nofill, got '" + v_ + "'";
                           options_.adsFill = v_ == "fill";
                           return "";
                       }});
    options.push_back({"--until-scene", "NAME[+SECONDS]",
                       "end the run once scene NAME (Home, InGamePrev, InGame, InGameEnd, Result) has "
                       "stood SECONDS of game time",
                       [&options_](const std::string& v_) -> std::string {
                           // Parsed here only to refuse a bad value early; the text is what is
                           // kept, and SetUpGame parses it again. InGame+12.5 passes, while Boot
                           // and InGame+ do not.
                           if (!UntilScene::Parse(v_))
                               return "--until-scene takes a scene (Home, InGamePrev, InGame, InGameEnd, "
                                      "Result) and an optional +SECONDS, got '" +
                                      v_ + "'";
                           options_.untilScene = v_;
                           return "";
                       }});
    options.push_back(
        {"--lang", "CODE", "the language of the texts (en, ja), over the saved and the environment's",
         [&options_](const std::string& v_) -> std::string {
             // Letters and underscores only, 1 to 16 of them: pt_BR passes, en-US fails on its
             // hyphen. Whether texts exist for the code is not checked here.
             const bool word =
                 !v_.empty() && v_.size() <= 16 &&
                 v_.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_") ==
                     std::string::npos;
             if (!word) return "--lang takes a language code such as en or ja, got '" + v_ + "'";
             options_.language = v_;
             return "";
         }});
    return options;
}

}  // namespace mirabelto::game

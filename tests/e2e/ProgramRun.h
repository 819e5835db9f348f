// Runs the real program headless for the end-to-end tests and reads what it writes.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/TempDir.h"

namespace mirabelto::test {

struct Outcome {
    int code = -1;
    std::string out;
};

// Runs the program with the given arguments (no shell quoting needed: arguments are simple words).
inline Outcome run(const std::string& args_, const TempDir& dir_) {
    const std::string cmd = std::string(MIRABELTO_TEST_BINARY) + " --data-dir " + dir_.str() + "/data " +
                            args_ + " 2>" + dir_.str() + "/stderr.txt";
    Outcome r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

inline std::vector<nlohmann::json> lines(const std::string& text_) {
    std::vector<nlohmann::json> out;
    std::istringstream in(text_);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] == '{') out.push_back(nlohmann::json::parse(line));
    return out;
}

inline std::string slurp(const std::string& file_) {
    std::ifstream in(file_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace mirabelto::test

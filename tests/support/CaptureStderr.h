// Captures what the code under test writes to stderr (the engine's error log goes there).
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace mirabelto::test {

class CaptureStderr {
  public:
    CaptureStderr() { ::testing::internal::CaptureStderr(); }
    ~CaptureStderr() {
        if (!m_done) ::testing::internal::GetCapturedStderr();
    }
    std::string Text() {
        m_done = true;
        return ::testing::internal::GetCapturedStderr();
    }

  private:
    bool m_done = false;
};

}  // namespace mirabelto::test

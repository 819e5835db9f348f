// Screen capture to a PNG file, taken once the current frame has been drawn (in windowed and
// headless runs alike). `done_` gets whether the file was written.
#pragma once

#include <functional>
#include <string>

namespace mirabelto {

void CaptureScreenshot(const std::string& file_, std::function<void(bool)> done_);

}  // namespace mirabelto

// Screen capture to a PNG file, taken once the current frame has been drawn (in windowed and
// headless runs alike). A relative name resolves against the engine's persistent data folder when
// one is set. `done_` gets whether the file was written and, when it was not, the errno of the
// file's write (RenderDevice::SavePngError; 0 when the failure was not the file's).
#pragma once

#include <functional>
#include <string>

namespace mirabelto {

void CaptureScreenshot(const std::string& name_, std::function<void(bool ok, int error)> done_);

}  // namespace mirabelto

#include "platform/web/WebTilt.h"

#include <emscripten.h>

namespace mirabelto {
namespace {

// clang-format off
EM_JS(void, web_tilt_listen, (), {
    if (Module.mirabeltoTilt) return;
    const tilt = (Module.mirabeltoTilt = {x: 0, y: 0, z: 0, seq: 0, read: 0});
    const onMotion = (e) => {
        const a = e.accelerationIncludingGravity;
        if (!a || a.x === null || a.y === null || a.z === null) return;
        tilt.x = a.x;
        tilt.y = a.y;
        tilt.z = a.z;
        tilt.seq++;
    };
    const listen = () => window.addEventListener("devicemotion", onMotion);
    const DM = window.DeviceMotionEvent;
    if (DM && typeof DM.requestPermission === "function") {
        const ask = () => {
            for (const t of ["pointerup", "keyup"]) window.removeEventListener(t, ask, true);
            DM.requestPermission()
                .then((answer) => {
                    if (answer === "granted") listen();
                    else console.warn("tilt: motion access was refused; the pile stays level");
                })
                .catch((e) => console.warn("tilt: motion access failed: " + e));
        };
        for (const t of ["pointerup", "keyup"]) window.addEventListener(t, ask, true);
    } else if (DM) {
        listen();
    }
});
// clang-format on

// Writes the newest reading into out[0..2] and returns 1 when there is one not read yet.
// clang-format off
EM_JS(int, web_tilt_read, (float* out), {
    const tilt = Module.mirabeltoTilt;
    if (!tilt || tilt.seq === tilt.read) return 0;
    tilt.read = tilt.seq;
    HEAPF32[(out >> 2) + 0] = tilt.x;
    HEAPF32[(out >> 2) + 1] = tilt.y;
    HEAPF32[(out >> 2) + 2] = tilt.z;
    return 1;
});
// clang-format on

constexpr float StandardGravity = 9.80665f;

}  // namespace

void WebTilt::Listen() {
    web_tilt_listen();
}

void WebTilt::Poll(std::vector<InputEvent>& out_) {
    float a[3];
    if (!web_tilt_read(a)) return;
    // As on the desktop: the sensor measures the push that holds the device up; gravity is its
    // opposite. Browsers report it in the same axes as a phone's own sensor.
    InputEvent e;
    e.kind = InputEvent::Kind::Tilt;
    e.tilt = {-a[0] / StandardGravity, -a[1] / StandardGravity, -a[2] / StandardGravity};
    out_.push_back(e);
}

}  // namespace mirabelto

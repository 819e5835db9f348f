// Emscripten's OpenAL has no extension header. The game asks for OpenAL Soft's extensions at run
// time (the browser's OpenAL has none of them, so the answers are no), but the names must compile:
// they come from OpenAL Soft's own header, Debian's libopenal-dev, which the desktop build installs.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#ifndef AL_API
#define AL_API
#endif
#ifndef AL_APIENTRY
#define AL_APIENTRY
#endif
#ifndef ALC_API
#define ALC_API
#endif
#ifndef ALC_APIENTRY
#define ALC_APIENTRY
#endif
#include "/usr/include/AL/alext.h"

# Configure answers of libsdl2-ttf 2.20.1+dfsg-2 built by scripts/web-deps (key f4c6098fa9227fb6).
set(LIBC_IS_GLIBC "" CACHE INTERNAL "")

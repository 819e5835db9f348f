# Configure answers of libvorbis 1.3.7-1 built by scripts/web-deps (key ae26521c66b1c39e).
set(HAVE_LIBM "1" CACHE INTERNAL "")

# Configure answers of freetype 2.12.1+dfsg-5+deb12u4 built by scripts/web-deps (key 71c95b8ff11b074f).
set(HAVE_FCNTL_H "1" CACHE INTERNAL "")
set(HAVE_UNISTD_H "1" CACHE INTERNAL "")

# Configure answers of libsdl2-image 2.6.3+dfsg-1 built by scripts/web-deps (key 8ab6e39d4a714998).

# Configure answers of box2d 2.4.1-3 built by scripts/web-deps (key 88f90a44577d3e94).

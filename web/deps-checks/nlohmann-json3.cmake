# Configure answers of nlohmann-json3 3.11.2-2 built by scripts/web-deps (key 247157d69edccc19).

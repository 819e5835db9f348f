/*
 * Checks the first 24 bytes of a file in order: enough bytes, the signature, the IHDR header, then
 * the size. Each refusal goes through fail, which words the reason when the caller asked for one.
 */
#include "engine/assets/PngSize.h"

#include <array>
#include <cstdint>
#include <fstream>

namespace mirabelto {
namespace {

constexpr std::array<unsigned char, 8> Signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// PNG stores integers with the highest byte first: 00 00 01 02 is 258. Widening before the shift
// keeps a top byte of 0x80 or more out of a signed int's sign bit.
std::uint32_t bigEndian(const unsigned char* p_) {
    return (std::uint32_t(p_[0]) << 24) | (std::uint32_t(p_[1]) << 16) | (std::uint32_t(p_[2]) << 8) |
           std::uint32_t(p_[3]);
}

std::optional<IntSize> fail(std::string* why_, const char* text_) {
    if (why_) *why_ = text_;
    return std::nullopt;
}

}  // namespace

std::optional<IntSize> ReadPngSize(const std::string& file_, std::string* why_) {
    std::ifstream in(file_, std::ios::binary);
    if (!in) return fail(why_, "cannot be read");
    // Signature (8), then the first chunk, which must be IHDR: length (4), type (4), width, height.
    std::array<unsigned char, 24> head{};
    in.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size()));
    if (in.gcount() != std::streamsize(head.size())) return fail(why_, "is too short to be a PNG");
    for (std::size_t i = 0; i < Signature.size(); ++i)
        if (head[i] != Signature[i]) return fail(why_, "is not a PNG");
    // IHDR data is 13 bytes long by the PNG format.
    if (bigEndian(&head[8]) != 13 || head[12] != 'I' || head[13] != 'H' || head[14] != 'D' || head[15] != 'R')
        return fail(why_, "has no IHDR chunk first");
    const std::uint32_t w = bigEndian(&head[16]), h = bigEndian(&head[20]);
    if (w == 0 || h == 0) return fail(why_, "declares an invalid size");
    // Compared while still unsigned, so a size beyond int range is refused here and the casts
    // below cannot turn negative.
    if (w > std::uint32_t(MaxTextureSide) || h > std::uint32_t(MaxTextureSide))
        return fail(why_, PngTooLarge);
    return IntSize{int(w), int(h)};
}

}  // namespace mirabelto

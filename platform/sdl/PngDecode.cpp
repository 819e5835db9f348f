/*
 * Decodes a narrow set of PNG files into an ARGB8888 surface and returns null for anything else.
 * The file is read whole, its chunks are walked and the IDAT data joined, then the stream is
 * inflated, the row filters are undone and the pixels packed. Each stage relies on the sizes the
 * one before has checked, so the order matters.
 */
#include "platform/sdl/PngDecode.h"

#include <libdeflate.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "engine/assets/PngSize.h"

namespace mirabelto {
namespace {

// The casts come before the shifts so that a first byte of 0x80 or more does not shift into the
// sign bit of an int.
std::uint32_t be32(const unsigned char* p_) {
    return std::uint32_t(p_[0]) << 24 | std::uint32_t(p_[1]) << 16 | std::uint32_t(p_[2]) << 8 | p_[3];
}

// Reverses the row filters in place: `data_` holds `rows_` rows of a filter byte and `row_` bytes.
bool unfilter(unsigned char* data_, std::size_t rows_, std::size_t row_, std::size_t bpp_) {
    // Stands in for the row above the first one, which the format counts as zeros.
    const std::vector<unsigned char> zero(row_, 0);
    const unsigned char* up = zero.data();
    for (std::size_t y = 0; y < rows_; ++y) {
        unsigned char* line = data_ + y * (row_ + 1);
        const unsigned char filter = line[0];
        unsigned char* px = line + 1;
        // Sums wrap modulo 256, as the filters require: 250 + 10 is stored as 4.
        switch (filter) {
            case 0:
                break;
            case 1:
                // The first pixel has no left neighbour, which counts as 0, so its bytes are
                // already right.
                for (std::size_t i = bpp_; i < row_; ++i)
                    px[i] = static_cast<unsigned char>(px[i] + px[i - bpp_]);
                break;
            case 2:
                for (std::size_t i = 0; i < row_; ++i) px[i] = static_cast<unsigned char>(px[i] + up[i]);
                break;
            case 3:
                for (std::size_t i = 0; i < bpp_; ++i)
                    px[i] = static_cast<unsigned char>(px[i] + (up[i] >> 1));
                // The sum is an int, so no carry is lost: 200 and 100 average to 150.
                for (std::size_t i = bpp_; i < row_; ++i)
                    px[i] = static_cast<unsigned char>(px[i] + ((px[i - bpp_] + up[i]) >> 1));
                break;
            case 4:
                // With left and upper left both 0, the predictor below would always choose the
                // byte above.
                for (std::size_t i = 0; i < bpp_; ++i) px[i] = static_cast<unsigned char>(px[i] + up[i]);
                for (std::size_t i = bpp_; i < row_; ++i) {
                    const int a = px[i - bpp_], b = up[i], c = up[i - bpp_];
                    // Distances of a + b - c from a, b and c. For a = 10, b = 20, c = 12 they are
                    // 8, 2 and 6, so b is added; ties prefer a, then b.
                    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
                    px[i] = static_cast<unsigned char>(px[i] + (pa <= pb && pa <= pc ? a : pb <= pc ? b : c));
                }
                break;
            default:
                return false;
        }
        // The next row needs this one already restored, so rows must go from top to bottom.
        up = px;
    }
    return true;
}

// Lets unique_ptr free the decompressor on every return path.
struct Decompressor {
    void operator()(libdeflate_decompressor* d_) const { libdeflate_free_decompressor(d_); }
};

}  // namespace

// The caller owns the surface. `hasAlpha_` must not be null and is written only on success.
SDL_Surface* DecodePngArgb(const std::string& file_, bool* hasAlpha_) {
    std::ifstream in(file_, std::ios::binary | std::ios::ate);
    if (!in) return nullptr;
    // The file was opened at its end, so this is its size; a failure gives -1, which the lower
    // bound refuses.
    const std::streamoff length = in.tellg();
    // The pictures are small files; a huge one is SDL2_image's to refuse in its own words.
    if (length < 8 + 25 + 12 || length > (std::streamoff(64) << 20)) return nullptr;
    std::vector<unsigned char> file(static_cast<std::size_t>(length));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(file.data()), length)) return nullptr;
    static const unsigned char Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (std::memcmp(file.data(), Signature, 8) != 0) return nullptr;

    std::uint32_t width = 0, height = 0;
    int channels = 0;
    std::vector<unsigned char> packed;  // the IDAT chunks' data, joined
    bool header = false, end = false;
    // 12 bytes are the smallest chunk: length, type and CRC. Bytes after IEND are never looked at.
    for (std::size_t at = 8; at + 12 <= file.size() && !end;) {
        const std::uint32_t size = be32(&file[at]);
        // The loop condition keeps this subtraction from going below zero, and nothing is added to
        // the unchecked `size`.
        if (size > file.size() - at - 12) return nullptr;
        const unsigned char* type = &file[at + 4];
        const unsigned char* data = &file[at + 8];
        // Bit 0x20 is what makes an ASCII letter lower case, so IHDR is critical and tRNS is not.
        const bool critical = (type[0] & 0x20) == 0;
        // A critical chunk must be whole; what else is in the file SDL2_image ignores too.
        if (critical && libdeflate_crc32(0, type, size + 4) != be32(data + size)) return nullptr;
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (header || size != 13) return nullptr;
            width = be32(data);
            height = be32(data + 4);
            const unsigned char depth = data[8], colour = data[9];
            // 8-bit RGB or RGBA, the one compression and filter method, not interlaced.
            if (depth != 8 || (colour != 2 && colour != 6) || data[10] != 0 || data[11] != 0 || data[12] != 0)
                return nullptr;
            // Bounding the sides here comes before the buffer size and the int casts that depend
            // on them.
            if (width == 0 || height == 0 || width > std::uint32_t(MaxTextureSide) ||
                height > std::uint32_t(MaxTextureSide))
                return nullptr;
            channels = colour == 6 ? 4 : 3;
            header = true;
        } else if (!header) {
            return nullptr;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            // One zlib stream may be split anywhere across IDAT chunks, so it is inflated only
            // after joining.
            packed.insert(packed.end(), data, data + size);
        } else if (std::memcmp(type, "tRNS", 4) == 0) {
            return nullptr;  // a transparent colour: SDL2_image makes it a colour key
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            end = true;
        } else if (critical && std::memcmp(type, "PLTE", 4) != 0) {
            // An unknown critical chunk could change the picture's meaning. PLTE is passed over
            // because in RGB and RGBA files it is only a suggested palette.
            return nullptr;
        }
        at += std::size_t(size) + 12;
    }
    if (!end || packed.empty()) return nullptr;

    const std::size_t row = std::size_t(width) * std::size_t(channels);
    // One filter byte precedes each row: an RGB picture 2 pixels wide takes 7 bytes a row.
    std::vector<unsigned char> raw((row + 1) * height);
    std::unique_ptr<libdeflate_decompressor, Decompressor> inflater(libdeflate_alloc_decompressor());
    if (!inflater) return nullptr;
    std::size_t got = 0;
    // Too much data fails in libdeflate itself; a short stream succeeds there, so `got` must be
    // compared as well.
    if (libdeflate_zlib_decompress(inflater.get(), packed.data(), packed.size(), raw.data(), raw.size(),
                                   &got) != LIBDEFLATE_SUCCESS ||
        got != raw.size())
        return nullptr;
    if (!unfilter(raw.data(), height, row, std::size_t(channels))) return nullptr;

    SDL_Surface* out =
        SDL_CreateRGBSurfaceWithFormat(0, int(width), int(height), 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    for (std::uint32_t y = 0; y < height; ++y) {
        // The last + 1 steps over the filter byte.
        const unsigned char* src = raw.data() + std::size_t(y) * (row + 1) + 1;
        // `pitch` is in bytes and may exceed width * 4, so the row is found before the cast to
        // pixels.
        auto* dst =
            reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(out->pixels) + y * out->pitch);
        if (channels == 4) {
            // Packed as a number, whatever the machine's byte order: the bytes 10 20 30 80 (hex)
            // become 0x80102030.
            for (std::uint32_t x = 0; x < width; ++x, src += 4)
                dst[x] = std::uint32_t(src[3]) << 24 | std::uint32_t(src[0]) << 16 |
                         std::uint32_t(src[1]) << 8 | src[2];
        } else {
            for (std::uint32_t x = 0; x < width; ++x, src += 3)
                dst[x] = 0xff000000u | std::uint32_t(src[0]) << 16 | std::uint32_t(src[1]) << 8 | src[2];
        }
    }
    *hasAlpha_ = channels == 4;
    return out;
}

}  // namespace mirabelto

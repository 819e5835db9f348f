/*
 * Tells whole Ogg files from cut or damaged ones by walking their pages. The quick look at the
 * first four bytes stands apart from the full check, which feeds the file to libogg in 64 KiB
 * chunks and takes pages out until libogg wants more data. Two facts carry over between chunks:
 * how many bytes the whole pages took up, and whether the last page closed its stream. At end of
 * file these and the bytes left in libogg's buffer decide the answer.
 */
#include "engine/audio/OggCheck.h"

#include <ogg/ogg.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace mirabelto {

bool StartsLikeOgg(const std::string& file_) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(file_.c_str(), "rbe"), &std::fclose);
    char magic[4];
    // A file of under four bytes gives a short read and so false, before the unset rest of magic
    // is compared.
    return in && std::fread(magic, 1, sizeof magic, in.get()) == sizeof magic &&
           std::memcmp(magic, "OggS", 4) == 0;
}

bool OggIsComplete(const std::string& file_, std::string* why_) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(file_.c_str(), "rbe"), &std::fclose);
    if (!in) {
        *why_ = "cannot be opened";
        return false;
    }
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    // Frees libogg's buffer on each way out, the throw included.
    struct Clear {
        ogg_sync_state* s;
        ~Clear() { ogg_sync_clear(s); }
    } clear{&sync};

    long pagesEnd = 0;  // bytes of the file taken up by whole pages so far
    bool lastWasEnd = false;
    for (;;) {
        constexpr long Chunk = 64 * 1024;
        char* buffer = ogg_sync_buffer(&sync, Chunk);
        if (!buffer) throw std::bad_alloc();
        const std::size_t got = std::fread(buffer, 1, std::size_t(Chunk), in.get());
        if (got == 0 && std::ferror(in.get())) {
            *why_ = "read error";
            return false;
        }
        ogg_sync_wrote(&sync, long(got));
        ogg_page page;
        int result;
        while ((result = ogg_sync_pageout(&sync, &page)) != 0) {
            // libogg skips whatever is not a page with a matching checksum and says so once; in a
            // file we wrote ourselves any such gap is damage.
            if (result < 0) {
                *why_ = "broken Ogg page at byte " + std::to_string(pagesEnd);
                return false;
            }
            // Any gap has returned by now, so this sum is also the offset where the next page must
            // start: after pages of 58 and 4000 bytes, damage is reported at byte 4058.
            pagesEnd += page.header_len + page.body_len;
            lastWasEnd = ogg_page_eos(&page) != 0;
        }
        if (got == 0) break;
    }
    // Bytes not handed out as pages belong to one that never completed.
    if (sync.fill > sync.returned) {
        *why_ = pagesEnd == 0 && !lastWasEnd ? "not an Ogg file, or its first page is cut off"
                                             : "file is truncated (ends inside an Ogg page)";
        return false;
    }
    // An empty file also ends here, as no page ever set the flag.
    if (!lastWasEnd) {
        *why_ = "file is truncated (no end-of-stream page)";
        return false;
    }
    return true;
}

}  // namespace mirabelto

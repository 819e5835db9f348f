// Whether an Ogg file holds every page it promises. libsndfile happily decodes an Ogg stream up to
// wherever the file was cut, and skips a page whose checksum fails, calling the result done; a
// half-written or damaged clip would then play as a shorter or gapped sound. The check reads the
// file's pages with libogg, which verifies each page's checksum.
#pragma once

#include <string>

namespace mirabelto {

// Whether `file_` begins with an Ogg page's capture pattern ("OggS"): it is meant to be Ogg, whole
// or not. False for a file that cannot be read.
bool StartsLikeOgg(const std::string& file_);

// True when `file_` is a sequence of whole Ogg pages with intact checksums, from its first byte to
// its last, and the last page ends its stream. Otherwise false, with `why_` saying what is wrong in
// a few words (a broken page and where, a cut-off page, no end of stream, an unreadable file).
// Throws std::bad_alloc when memory runs out.
bool OggIsComplete(const std::string& file_, std::string* why_);

}  // namespace mirabelto

// Reads a clip's frames in order as int16, for the voice that plays it: from the samples in memory,
// or decoded from the file of a streamed clip a piece at a time. One reader per voice; the frame
// loop's thread only. Readers of a streamed clip hold its file open until they are destroyed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace mirabelto {

class AudioClip;

class AudioClipReader {
  public:
    // `clip_` must outlive the reader.
    static std::unique_ptr<AudioClipReader> OverMemory(const AudioClip& clip_);
    // A file that no longer opens, or no longer has the format it had, gives a reader that reads
    // nothing, after one Log::Error line naming `name_`.
    static std::unique_ptr<AudioClipReader> OpenFile(const std::string& file_, const std::string& name_,
                                                     int channels_, std::size_t frames_);

    virtual ~AudioClipReader() = default;
    // Up to `frames_` frames from the cursor into `out_` (frames × channels samples); returns how
    // many, fewer at the end and 0 past it or on a decoding error.
    virtual std::size_t Read(std::size_t frames_, std::int16_t* out_) = 0;
    // Moves the cursor to `frame_` (<= the clip's frame count); false when the file cannot seek.
    virtual bool Seek(std::size_t frame_) = 0;
};

}  // namespace mirabelto

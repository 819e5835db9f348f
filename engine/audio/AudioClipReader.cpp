/*
 * Gives a voice a cursor over a clip's int16 frames, whether they sit in memory or in a file.
 * OverMemory copies from the clip through CopyInt16, while OpenFile reopens the file and decodes
 * with libsndfile as Read is called. When the file cannot be used, the caller still gets a reader,
 * one that returns 0 frames, so it needs no null check. Read advances the cursor by what it
 * delivered; Seek sets it.
 */
#include "engine/audio/AudioClipReader.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryRoom.h"

namespace mirabelto {
namespace {

class MemoryReader final : public AudioClipReader {
  public:
    explicit MemoryReader(const AudioClip& clip_) : m_clip(clip_) {}
    std::size_t Read(std::size_t frames_, std::int16_t* out_) override {
        // CopyInt16 stops at the clip's end and returns 0 past it, so the cursor needs no bounds
        // check here or in Seek.
        const std::size_t n = m_clip.CopyInt16(m_cursor, frames_, out_);
        m_cursor += n;
        return n;
    }
    bool Seek(std::size_t frame_) override {
        m_cursor = frame_;
        return true;
    }

  private:
    const AudioClip& m_clip;
    std::size_t m_cursor = 0;
};

class FileReader final : public AudioClipReader {
  public:
    FileReader(SNDFILE* sf_, std::string name_, std::size_t frames_)
        : m_sf(sf_), m_name(std::move(name_)), m_frames(frames_) {}
    ~FileReader() override {
        if (m_sf) sf_close(m_sf);
    }
    std::size_t Read(std::size_t frames_, std::int16_t* out_) override {
        if (!m_sf || m_cursor >= m_frames) return 0;
        // Capped at the length recorded at load, even if the file now holds more: at frame 99000
        // of 100000, a request for 4096 becomes 1000.
        const sf_count_t want = sf_count_t(std::min(frames_, m_frames - m_cursor));
        RequireRoom();
        const sf_count_t got = sf_readf_short(m_sf, out_, want);
        if (got <= 0) {
            // The file changed or broke since it was checked at load: the rest of the clip is
            // silence, reported once.
            fail(sf_strerror(m_sf));
            return 0;
        }
        m_cursor += std::size_t(got);
        return std::size_t(got);
    }
    bool Seek(std::size_t frame_) override {
        if (!m_sf) return false;
        RequireRoom();
        if (sf_seek(m_sf, sf_count_t(frame_), SEEK_SET) < 0) {
            fail(sf_strerror(m_sf));
            return false;
        }
        m_cursor = frame_;
        return true;
    }

  private:
    // The message is logged before the close, because why_ comes from the handle being closed. The
    // null m_sf then makes each later Read return 0 and Seek return false, which keeps the log to
    // one line, and stops the destructor closing it twice.
    void fail(const char* why_) {
        Log::Error("audio: cannot stream '" + m_name + "': " + why_);
        sf_close(m_sf);
        m_sf = nullptr;
    }

    SNDFILE* m_sf;
    std::string m_name;
    std::size_t m_frames;
    std::size_t m_cursor = 0;
};

class EmptyReader final : public AudioClipReader {
  public:
    std::size_t Read(std::size_t, std::int16_t*) override { return 0; }
    bool Seek(std::size_t) override { return false; }
};

}  // namespace

std::unique_ptr<AudioClipReader> AudioClipReader::OverMemory(const AudioClip& clip_) {
    return std::make_unique<MemoryReader>(clip_);
}

std::unique_ptr<AudioClipReader> AudioClipReader::OpenFile(const std::string& file_, const std::string& name_,
                                                           int channels_, std::size_t frames_) {
    SF_INFO info{};
    RequireRoom();
    errno = 0;
    SNDFILE* sf = sf_open(file_.c_str(), SFM_READ, &info);
    if (!sf && errno == ENOMEM) RequireRoom();  // short of memory, or the file asked for too much
    if (!sf) {
        Log::Error("audio: cannot stream '" + name_ + "' from " + file_ + ": " + sf_strerror(nullptr));
        return std::make_unique<EmptyReader>();
    }
    // Read frames are sized by the channel count the clip was made with.
    if (info.channels != channels_ || info.frames < sf_count_t(frames_)) {
        // No FileReader owns the handle yet, so it is closed here.
        sf_close(sf);
        Log::Error("audio: cannot stream '" + name_ + "': " + file_ + " changed since it was loaded");
        return std::make_unique<EmptyReader>();
    }
    return std::make_unique<FileReader>(sf, name_, frames_);
}

}  // namespace mirabelto

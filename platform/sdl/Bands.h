// The frame's own draws into memory (turned pictures, plain fills, rows of the still layer) listed
// as they come and then drawn by a few threads at once, each taking bands of rows and running the
// whole list in order clipped to its band. A pixel lies in one band only and meets the same draws
// in the same order as when they are drawn one after another, so the bytes are the same; the rows
// a draw touches are found by exact integer rules that do not depend on where the band starts.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/sdl/CopyRaster.h"
#include "platform/sdl/SpanRaster.h"

namespace mirabelto {

// Threads that each take the next job of a run until none is left, the caller among them; Run
// returns when every job of it is done. Jobs must not throw.
class BandPool {
  public:
    explicit BandPool(int helpers_);
    ~BandPool();
    BandPool(const BandPool&) = delete;
    BandPool& operator=(const BandPool&) = delete;

    int HelperCount() const { return int(m_threads.size()); }
    void Run(int count_, const std::function<void(int)>& job_);

  private:
    void work();

    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    const std::function<void(int)>* m_job = nullptr;  // set while a run is on
    int m_count = 0, m_next = 0, m_finished = 0;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

class BandRun {
  public:
    // A run whose turned pictures cover fewer pixels than this (their boxes) is drawn by the caller
    // alone: waking threads costs more. Fills and row copies do not count: bound by memory, which
    // the threads share, they gain little on bands and cost the wakes (measured), while the spans
    // wait on their texel reads, which threads overlap.
    static constexpr long MinPixels = 60000;
    // The caller alone draws the list a band of about this many bytes of the frame at a time.
    static constexpr std::size_t CacheBandBytes = 96 * 1024;
    // The frame's draws may take the caller alone this many nanoseconds a pixel of the frame (1.5
    // ms at 640 x 1136; a bigger frame has bigger draws): a run that would not take the frame past
    // it is drawn alone, since the threads would make it quicker, not cheaper (at rest, between
    // frames, the pixels and pictures go cold, and several cores fetch them again at more cost than
    // one). What a run would take alone is its turned pixels times what the runs drawn alone took a
    // pixel, measured as they go (StartNsPerPixel until one is; every RetryRuns-th run the budget
    // would band is drawn alone to measure again).
    static constexpr double AloneNsPerPixel = 2.0;
    static constexpr double StartNsPerPixel = 2.0;
    static constexpr int RetryRuns = 60;

    // Drawing threads from the cores: 1 (the caller alone) on a single core and in the
    // browser, whose few workers other things need; at most 4 (the frame is bound by memory, and
    // the game's other threads need their share).
    static int DefaultBands();

    BandRun() = default;
    ~BandRun();
    BandRun(const BandRun&) = delete;
    BandRun& operator=(const BandRun&) = delete;

    // `threads_` drawing threads (the caller one of them); 1: the caller alone, band by band; 0:
    // every draw at once. `minPixels_`: runs smaller than this are drawn by the caller alone (0:
    // every run on bands, for tests). `aloneNsPerPixel_`: as AloneNsPerPixel (0: every run that
    // is big enough on bands, whatever the frames took). Changing any draws what is listed first.
    void SetThreads(int threads_, long minPixels_ = MinPixels, double aloneNsPerPixel_ = AloneNsPerPixel);
    int Threads() const { return m_threads; }
    // Whether draws are listed (true) or drawn at once.
    bool Listing() const { return m_threads > 0; }

    // Each as its SpanRaster namesake; `into_` is what may be drawn, as there. The texels, and for
    // Rows the source, must stay as they are until Draw.
    void Quad(const SpanPixels& into_, const SpanTexels& from_, const SpanQuad& quad_);
    void Fill(const SpanPixels& into_, const SpanFill& fill_);
    // `w_` × `h_` pixels from `from_` (a row `fromPitch_` apart) to `to_`, whose first pixel is
    // row `y_` of the frame.
    void Rows(std::uint32_t* to_, int toPitch_, const std::uint32_t* from_, int fromPitch_, int y_, int w_,
              int h_);

    // An upright picture's copy (CopyRaster.h): the plan drawn cut to `limit_`, and on bands to each
    // band's rows (the plan fixes the sampling, so the parts are the whole). The texels as above.
    void Copy(const CopyTarget& into_, const CopyTexels& from_, const CopyPlan& plan_, const CopyMode& mode_,
              const CopyBox& limit_);

    // Draws everything listed, in order, and returns when it is done.
    void Draw();
    // The frame, of `pixels_` pixels (which sets the next frames' budget), is done.
    void EndFrame(long pixels_);
    // The wall time the last ended frame's draws took, in nanoseconds, and whether it used bands.
    long LastFrameNs() const { return m_lastFrameNs; }
    bool LastFrameBanded() const { return m_lastFrameBanded; }
    bool Empty() const { return m_ops.empty(); }
    // Runs drawn on bands by more than one thread, since the start.
    long BandedRuns() const { return m_banded; }

  private:
    struct Op {
        enum class Kind { Quad, Fill, Rows, Copy } kind = Kind::Quad;
        SpanPixels into;
        SpanTexels from;
        SpanQuad quad;
        SpanFill fill;
        const std::uint32_t* rows = nullptr;
        int rowsPitch = 0;
        CopyTarget copyInto;
        CopyTexels copyFrom;
        CopyPlan plan;
        CopyMode mode;
    };
    static void drawOp(const Op& op_, const SpanPixels& in_);
    void drawBand(int y0_, int y1_) const;

    int m_threads = 1;
    long m_minPixels = MinPixels;
    double m_aloneNsPerPixel = AloneNsPerPixel;
    double m_nsPerPixel = StartNsPerPixel;  // what runs drawn alone took a turned pixel, lately
    long m_framePixels = 0;                 // the last frame's size (0: none yet, no budget)
    bool m_frameBanded = false;
    long m_frameNs = 0, m_lastFrameNs = 0;  // the draws' wall time
    bool m_lastFrameBanded = false;
    int m_bandedInRow = 0;  // runs put on bands by the budget since one was drawn alone
    std::vector<Op> m_ops;
    long m_pixels = 0;            // the listed turned pictures' boxes
    int m_top = 0, m_bottom = 0;  // rows the listed draws reach
    long m_banded = 0;
    std::unique_ptr<BandPool> m_pool;  // made on the first run that needs it
};

}  // namespace mirabelto

#include "platform/sdl/SdlRenderDevice.h"

#include <SDL_image.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iterator>
#include <new>
#include <thread>
#include <vector>

#include "engine/assets/PngSize.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryRoom.h"
#include "platform/sdl/CopyRaster.h"
#include "platform/sdl/FontLocator.h"
#include "platform/sdl/PngDecode.h"
#include "platform/sdl/SdlLibrary.h"
#include "platform/sdl/SpanRaster.h"

namespace mirabelto {
namespace {
std::uint64_t itemKey(const Quad& q_, const Rect& clip_) {
    // FNV-1a over the fields that decide the picture; a collision only costs a worse layer.
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* p_, std::size_t n_) {
        const auto* b = static_cast<const unsigned char*>(p_);
        for (std::size_t i = 0; i < n_; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    for (const Vec2& v : q_.corners) mix(&v, sizeof v);
    mix(&q_.src, sizeof q_.src);
    mix(&q_.texture, sizeof q_.texture);
    mix(&q_.color, sizeof q_.color);
    mix(&clip_, sizeof clip_);
    return h;
}

Uint8 channel(float v_) {
    return Uint8(std::lround(std::clamp(v_, 0.0f, 1.0f) * 255.0f));
}

std::string textKey(const std::string& text_, int size_, int wrap_, TextAlign align_, FontStyle style_) {
    return std::to_string(int(style_)) + '/' + std::to_string(size_) + '/' + std::to_string(wrap_) + '/' +
           std::to_string(int(align_)) + '/' + text_;
}

int wrappedAlign(TextAlign align_) {
    switch (align_) {
        case TextAlign::Center:
            return TTF_WRAPPED_ALIGN_CENTER;
        case TextAlign::Right:
            return TTF_WRAPPED_ALIGN_RIGHT;
        default:
            return TTF_WRAPPED_ALIGN_LEFT;
    }
}

// SDL_image writes through stdio and never looks at the close, so a full disk (or /dev/full) would
// report success: the image is encoded into memory and written here, where every error is seen.
SDL_RWops* memoryWriter(std::vector<unsigned char>* into_) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = into_;
    rw->size = [](SDL_RWops* rw_) -> Sint64 {
        return Sint64(static_cast<std::vector<unsigned char>*>(rw_->hidden.unknown.data1)->size());
    };
    rw->seek = [](SDL_RWops* rw_, Sint64, int) -> Sint64 {
        return Sint64(static_cast<std::vector<unsigned char>*>(rw_->hidden.unknown.data1)->size());
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* rw_, const void* p_, size_t size_, size_t n_) -> size_t {
        auto* out = static_cast<std::vector<unsigned char>*>(rw_->hidden.unknown.data1);
        const auto* bytes = static_cast<const unsigned char*>(p_);
        out->insert(out->end(), bytes, bytes + size_ * n_);
        return n_;
    };
    rw->close = [](SDL_RWops* rw_) -> int {
        SDL_FreeRW(rw_);
        return 0;
    };
    return rw;
}

bool writeAll(int fd_, const std::vector<unsigned char>& bytes_) {
    std::size_t done = 0;
    while (done < bytes_.size()) {
        const ssize_t n = ::write(fd_, bytes_.data() + done, bytes_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

// A device or a FIFO named on purpose (--screenshot /dev/stdout) is written as it is: there is no
// file to replace. Non-blocking open, so a FIFO nobody reads is refused instead of hanging the game.
bool writeInPlace(const std::string& file_, const std::vector<unsigned char>& bytes_, int& errno_) {
    const int fd = ::open(file_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return errno_ = errno, false;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const bool ok = writeAll(fd, bytes_);
    errno_ = errno;
    if (::close(fd) != 0 && ok) return errno_ = errno, false;
    return ok;
}

// False with `errno_` set when the picture could not be written. As the save is: the bytes go to
// "<file>.tmp" (created exclusively, never through a link), are synced and renamed over the file,
// so neither a kill nor a full disk ever leaves a picture cut short under the real name; a failed
// write takes its temporary file with it, so a full disk is not made fuller.
bool writeFile(const std::string& file_, const std::vector<unsigned char>& bytes_, int& errno_) {
    struct stat st {};
    if (::lstat(file_.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) return errno_ = EISDIR, false;
        return writeInPlace(file_, bytes_, errno_);
    }
    const std::string temp = file_ + ".tmp";
    if (::lstat(temp.c_str(), &st) == 0) {
        // A regular file there is a write of ours cut short; anything else is not ours to remove.
        if (!S_ISREG(st.st_mode)) return errno_ = EEXIST, false;
        ::unlink(temp.c_str());
    }
    const int fd =
        ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) return errno_ = errno, false;
    bool ok = writeAll(fd, bytes_) && ::fsync(fd) == 0;
    errno_ = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        errno_ = errno;
    }
    if (ok && ::rename(temp.c_str(), file_.c_str()) != 0) {
        ok = false;
        errno_ = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself must survive a power cut too.
    std::string folder = file_.substr(0, file_.find_last_of('/') + 1);
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    errno_ = 0;
    return true;
}

// Whether every texel of a 32-bit ARGB picture has full alpha: images with an alpha channel that
// happens to be full everywhere are common.
bool fullAlpha(const SDL_Surface* argb_) {
    for (int y = 0; y < argb_->h; ++y) {
        const Uint32* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb_->pixels) + y * argb_->pitch);
        for (int x = 0; x < argb_->w; ++x)
            if ((row[x] >> 24) != 0xff) return false;
    }
    return true;
}

// Every image becomes 32-bit ARGB, the one layout the software renderer copies and blends with its
// fast loops (an RGB texture under blending goes through its slowest generic loop, an order of
// magnitude slower for a full-screen background). `opaque_` says whether every texel has full
// alpha, so the image can be drawn without blending at all. nullptr when SDL cannot convert.
SDL_Surface* toArgb(SDL_Surface* surface_, bool* opaque_) {
    Uint32 key = 0;
    const bool keyed = SDL_GetColorKey(surface_, &key) == 0;
    const bool alpha =
        SDL_ISPIXELFORMAT_ALPHA(surface_->format->format) || surface_->format->palette || keyed;
    SDL_Surface* out = SDL_ConvertSurfaceFormat(surface_, SDL_PIXELFORMAT_ARGB8888, 0);
    *opaque_ = false;
    if (!out) return nullptr;
    *opaque_ = !alpha || fullAlpha(out);
    return out;
}

// Whether the quad is an upright rectangle: SDL copies one by its (scaled) blit and fills
// anything else by triangles.
bool upright(const SDL_FPoint (&p_)[4]) {
    return (p_[0].x == p_[3].x && p_[1].x == p_[2].x && p_[0].y == p_[1].y && p_[2].y == p_[3].y) ||
           (p_[0].x == p_[1].x && p_[2].x == p_[3].x && p_[0].y == p_[3].y && p_[1].y == p_[2].y);
}

// SDL's software filler keeps a texel coordinate times the triangle's area (in half pixels) in an
// int: how near a turned quad reading texels up to `texel_` comes to wrapping it, as a share of
// the limit kept (8 = the half-pixel fixed point squared, times two for a triangle's doubled area;
// half the int's range keeps a margin for the corners' rounding). Above 1 it would wrap.
double wrapShare(const SDL_FPoint (&p_)[4], double texel_) {
    const float ax = p_[1].x - p_[0].x, ay = p_[1].y - p_[0].y, bx = p_[3].x - p_[0].x,
                by = p_[3].y - p_[0].y;
    const double area = std::fabs(double(ax) * by - double(ay) * bx);
    return area * 8.0 * (texel_ + 1) / 1073741824.0;
}

}  // namespace

SdlRenderDevice::SdlRenderDevice(SDL_Renderer* renderer_) : m_renderer(renderer_) {
    // Untextured quads (texture 0) blend through the renderer's draw mode.
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    // Only SDL's software blitter samples a clipped stretched picture differently; a GPU clips
    // exactly as it is, and keeps its old behaviour here.
    SDL_RendererInfo info{};
    m_scaledOn = SDL_GetRendererInfo(m_renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    m_software = m_spansOn = m_scaledOn;
    m_bands.SetThreads(m_software ? BandRun::DefaultBands() : 0);
}

SdlRenderDevice::~SdlRenderDevice() {
    m_ahead.reset();  // its threads stopped before anything else goes
    for (auto& [id, t] : m_textures)
        if (t.texture) SDL_DestroyTexture(t.texture);
    if (m_frameTexture) SDL_DestroyTexture(m_frameTexture);
    if (m_layerTexture) SDL_DestroyTexture(m_layerTexture);
    if (m_spanScratch) SDL_DestroyTexture(m_spanScratch);
    for (auto& [key, copy] : m_scaled) SDL_DestroyTexture(copy.texture);
    for (Face& face : m_faces)
        for (auto& [size, f] : face.sizes)
            if (f.font) TTF_CloseFont(f.font);
}

void SdlRenderDevice::SetOutput(SDL_Rect viewport_, bool offscreen_) {
    m_viewport = viewport_;
    m_offscreen = offscreen_;
    m_redrawNeeded = true;  // a new size, or a target whose contents the driver dropped
    m_layerValid = false;
    for (auto& [key, copy] : m_scaled) SDL_DestroyTexture(copy.texture);
    m_scaled.clear();
    if (!m_offscreen && m_frameTexture) {
        SDL_DestroyTexture(m_frameTexture);
        m_frameTexture = nullptr;
        m_frameTextureSize = {};
    }
}

void SdlRenderDevice::SetFrameMemory(std::function<SDL_Surface*()> memory_) {
    m_memorySource = std::move(memory_);
    m_memory = nullptr;
    m_redrawNeeded = true;
    m_layerValid = false;
}

std::uint32_t* SdlRenderDevice::memoryTarget(int* pitch_) {
    // Whoever writes into the frame now finds every draw asked before drawn there.
    m_bands.Draw();
    return bandTarget(pitch_);
}

std::uint32_t* SdlRenderDevice::bandTarget(int* pitch_) {
    if (!m_memory || SDL_GetRenderTarget(m_renderer)) return nullptr;
    // What SDL has queued lands first, so the two kinds of drawing stack as they were asked.
    SDL_RenderFlush(m_renderer);
    *pitch_ = m_memory->pitch / 4;
    return static_cast<std::uint32_t*>(m_memory->pixels);
}

bool SdlRenderDevice::fillInMemory(const SDL_FPoint (&p_)[4], SDL_Color c_) {
    if (!m_ownFills) return false;
    // SDL takes an upright quad of one colour as a rectangle from its first corner to its third,
    // filled with blending; only the plain case of corners in reading order is taken here.
    if (!(p_[0].y == p_[1].y && p_[1].x == p_[2].x && p_[2].y == p_[3].y && p_[3].x == p_[0].x &&
          p_[2].x > p_[0].x && p_[2].y > p_[0].y && std::fabs(p_[0].x) < 1e6f && std::fabs(p_[0].y) < 1e6f &&
          std::fabs(p_[2].x) < 1e6f && std::fabs(p_[2].y) < 1e6f))
        return false;
    int pitch = 0;
    std::uint32_t* base = bandTarget(&pitch);
    if (!base) return false;
    SDL_Rect view{0, 0, 0, 0};
    SDL_RenderGetViewport(m_renderer, &view);
    // As SDL's software renderer queues it: position and size truncated each on its own, at least a
    // pixel, then moved by the viewport and cut to it and to the clip.
    SDL_Rect r{int(p_[0].x) + view.x, int(p_[0].y) + view.y, std::max(int(p_[2].x - p_[0].x), 1),
               std::max(int(p_[2].y - p_[0].y), 1)};
    if (!SDL_IntersectRect(&r, &view, &r)) return true;
    if (SDL_RenderIsClipEnabled(m_renderer)) {
        SDL_Rect clip{0, 0, 0, 0};
        SDL_RenderGetClipRect(m_renderer, &clip);
        clip.x += view.x, clip.y += view.y;
        if (!SDL_IntersectRect(&r, &clip, &r)) return true;
    }
    SpanPixels into;
    into.pixels = base;
    into.pitch = pitch;
    into.w = m_memory->w, into.h = m_memory->h;
    SpanFill f;
    f.x = r.x, f.y = r.y, f.w = r.w, f.h = r.h;
    f.r = c_.r, f.g = c_.g, f.b = c_.b, f.a = c_.a;
    f.alpha = m_memory->format->Amask != 0;
    m_bands.Fill(into, f);
    return true;
}

bool SdlRenderDevice::copyInMemory(TextureId id_, Texture& texture_, const SDL_FPoint (&p_)[4],
                                   const SDL_FPoint (&uv_)[4], SDL_Color c_) {
    int pitch = 0;
    // Listed with the bands' other draws (what was asked before it is drawn before it).
    std::uint32_t* base = bandTarget(&pitch);
    if (!base) return false;
    SDL_Rect view{0, 0, 0, 0};
    SDL_RenderGetViewport(m_renderer, &view);
    CopyQuad q;
    for (int i = 0; i < 4; ++i) {
        q.xy[i][0] = p_[i].x, q.xy[i][1] = p_[i].y;
        q.uv[i][0] = uv_[i].x, q.uv[i][1] = uv_[i].y;
    }
    q.texW = texture_.size.w, q.texH = texture_.size.h;
    q.viewport = {view.x, view.y, view.w, view.h};
    SDL_Rect clip{0, 0, 0, 0};
    const bool clipped = SDL_RenderIsClipEnabled(m_renderer);
    if (clipped) SDL_RenderGetClipRect(m_renderer, &clip);
    const SDL_Rect& sampleClip = m_sampleClip ? *m_sampleClip : clip;
    q.clipped = clipped || m_sampleClip;
    q.clip = {sampleClip.x, sampleClip.y, sampleClip.w, sampleClip.h};
    CopyPlan plan;
    if (!PlanCopy(q, m_memory->w, m_memory->h, &plan)) return false;
    ++m_copyDrawsNow;
    if (plan.kind == CopyPlan::Kind::Nothing) return true;
    CopyBox limit{0, 0, m_memory->w, m_memory->h};
    if (clipped) limit = {clip.x + view.x, clip.y + view.y, clip.w, clip.h};
    void* texels = nullptr;
    int texelPitch = 0;
    if (!lockTexels(texture_, &texels, &texelPitch)) {
        --m_copyDrawsNow;
        return false;
    }
    // Short of memory (what the copy needs is taken before it writes a pixel), SDL copies it.
    try {
        const CopyTarget into{base, pitch, m_memory->w, m_memory->h, m_memory->format->Amask != 0};
        CopyTexels from{static_cast<const std::uint32_t*>(texels), texelPitch / 4, texture_.size.w,
                        texture_.size.h};
        if (texture_.rowFirst.size() == std::size_t(texture_.size.h) &&
            texture_.rowLast.size() == std::size_t(texture_.size.h)) {
            from.rowFirst = texture_.rowFirst.data();
            from.rowLast = texture_.rowLast.data();
        }
        const CopyMode mode{texture_.blend == SDL_BLENDMODE_BLEND, c_.r, c_.g, c_.b, c_.a};
        Sampled* sampled = nullptr;
        if (plan.kind == CopyPlan::Kind::Stretched) {
            // A stretch that comes back (a dialog's panel every frame, a pose that returns) keeps its
            // texels: what it then costs is a plain copy.
            const std::uint64_t key = sampleKey(id_, plan);
            auto found = m_sampled.find(key);
            const long texelCount = long(plan.sample.w) * plan.sample.h;
            if (found == m_sampled.end()) {
                auto seen = m_sampleSeen.find(key);
                const bool again = seen != m_sampleSeen.end() && seen->second != m_frame &&
                                   m_frame - seen->second <= ReturnFrames;
                m_sampleSeen[key] = m_frame;
                if (again && m_sampledTexels + texelCount <= MaxSampledTexels) {
                    Sampled made;
                    made.pixels.resize(std::size_t(texelCount));
                    made.first.resize(std::size_t(plan.sample.h));
                    made.last.resize(std::size_t(plan.sample.h));
                    SampleCopy(from, plan, made.pixels.data());
                    for (int y = 0; y < plan.sample.h; ++y) {
                        const std::uint32_t* row = made.pixels.data() + std::ptrdiff_t(y) * plan.sample.w;
                        int first = 0, last = plan.sample.w - 1;
                        while (first < plan.sample.w && (row[first] >> 24) == 0) ++first;
                        while (last >= first && (row[last] >> 24) == 0) --last;
                        made.first[std::size_t(y)] = first, made.last[std::size_t(y)] = last;
                    }
                    made.opaque = opaqueInside(made.pixels.data(), plan.sample.w, plan.sample.h);
                    found = m_sampled.emplace(key, std::move(made)).first;
                    m_sampledTexels += texelCount;
                }
            }
            if (found != m_sampled.end()) sampled = &found->second;
        }
        if (sampled) {
            sampled->lastUsed = m_frame;
            const CopyTexels s{sampled->pixels.data(), plan.sample.w,         plan.sample.w,
                               plan.sample.h,          sampled->first.data(), sampled->last.data()};
            CopyPlan straight = plan;
            straight.kind = CopyPlan::Kind::Straight;
            straight.src = {0, 0, plan.sample.w, plan.sample.h};
            m_bands.Copy(into, s, straight, mode, limit);
        } else {
            m_bands.Copy(into, from, plan, mode, limit);
        }
    } catch (const std::bad_alloc&) {
        unlockTexels(texture_);
        --m_copyDrawsNow;
        return false;
    }
    unlockTexels(texture_);
    return true;
}

std::uint64_t SdlRenderDevice::sampleKey(TextureId id_, const CopyPlan& plan_) {
    std::uint64_t key = 1469598103934665603ull;
    const std::int64_t parts[] = {std::int64_t(id_), plan_.src.x,    plan_.src.y,   plan_.src.w,
                                  plan_.src.h,       plan_.sample.w, plan_.sample.h};
    for (const std::int64_t v : parts) key = (key ^ std::uint64_t(v)) * 1099511628211ull;
    return key;
}

CopyBox SdlRenderDevice::opaqueInside(const std::uint32_t* pixels_, int w_, int h_) {
    // Each row's run of full alpha through the middle column; then, from the middle row, the rows
    // taken in while the rectangle their runs share grows.
    std::vector<int> a(static_cast<std::size_t>(h_)), b(static_cast<std::size_t>(h_));
    const int mid = w_ / 2;
    for (int y = 0; y < h_; ++y) {
        const std::uint32_t* row = pixels_ + std::ptrdiff_t(y) * w_;
        int x0 = mid, x1 = mid;
        if ((row[mid] >> 24) != 0xff) {
            a[std::size_t(y)] = 1, b[std::size_t(y)] = 0;
            continue;
        }
        while (x0 > 0 && (row[x0 - 1] >> 24) == 0xff) --x0;
        while (x1 + 1 < w_ && (row[x1 + 1] >> 24) == 0xff) ++x1;
        a[std::size_t(y)] = x0, b[std::size_t(y)] = x1;
    }
    int y0 = h_ / 2, y1 = h_ / 2, l = a[std::size_t(y0)], r = b[std::size_t(y0)];
    if (l > r) return {};
    long best = long(r - l + 1);
    CopyBox out{l, y0, r - l + 1, 1};
    while (y0 > 0 || y1 + 1 < h_) {
        // The side that keeps the wider run next.
        const int up =
            y0 > 0 ? std::min(r, b[std::size_t(y0 - 1)]) - std::max(l, a[std::size_t(y0 - 1)]) : -1;
        const int down =
            y1 + 1 < h_ ? std::min(r, b[std::size_t(y1 + 1)]) - std::max(l, a[std::size_t(y1 + 1)]) : -1;
        if (up < 0 && down < 0) break;
        const int y = up >= down ? --y0 : ++y1;
        l = std::max(l, a[std::size_t(y)]), r = std::min(r, b[std::size_t(y)]);
        const long area = long(r - l + 1) * long(y1 - y0 + 1);
        if (area > best) best = area, out = {l, y0, r - l + 1, y1 - y0 + 1};
    }
    return out;
}

bool SdlRenderDevice::copiesInMemory(const Quad& quad_, const Rect& clip_, bool opaque_,
                                     SDL_Rect* cover_) const {
    if (cover_) *cover_ = {0, 0, 0, 0};
    if (!m_memory || m_offscreen || !m_ownCopies || quad_.texture == 0) return false;
    auto t = m_textures.find(quad_.texture);
    if (t == m_textures.end() || !t->second.pending.empty() || !t->second.lockable ||
        (!t->second.texture && !t->second.texels))
        return false;
    const Texture& tex = t->second;
    CopyQuad q;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    if (quad_.src.w != 0 && quad_.src.h != 0) {
        u0 = quad_.src.x / float(tex.size.w), v0 = quad_.src.y / float(tex.size.h);
        u1 = (quad_.src.x + quad_.src.w) / float(tex.size.w),
        v1 = (quad_.src.y + quad_.src.h) / float(tex.size.h);
    }
    const float uv[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    for (int i = 0; i < 4; ++i) {
        q.xy[i][0] = quad_.corners[i].x * m_scaleX, q.xy[i][1] = quad_.corners[i].y * m_scaleY;
        q.uv[i][0] = uv[i][0], q.uv[i][1] = uv[i][1];
    }
    q.texW = tex.size.w, q.texH = tex.size.h;
    q.viewport = {m_viewport.x, m_viewport.y, m_viewport.w, m_viewport.h};
    const SDL_Rect own = pixelClip(clip_);
    q.clipped = true;
    q.clip = {own.x, own.y, own.w, own.h};
    CopyPlan plan;
    if (!PlanCopy(q, m_memory->w, m_memory->h, &plan)) return false;
    // Where it hides what lies under it: every pixel it writes there is its own texel, whatever
    // was below (untinted alpha, and a plain copy or a texel of full alpha).
    if (!cover_ || plan.kind == CopyPlan::Kind::Nothing || channel(quad_.color.a) != 255) return true;
    CopyBox cover;
    if ((tex.opaque || opaque_)) {
        cover = plan.window;
    } else if (plan.kind == CopyPlan::Kind::Stretched) {
        const auto kept = m_sampled.find(sampleKey(quad_.texture, plan));
        if (kept == m_sampled.end() || kept->second.opaque.w <= 0) return true;
        const CopyBox& o = kept->second.opaque;
        const SDL_Rect inside{plan.sample.x + o.x, plan.sample.y + o.y, o.w, o.h},
            window{plan.window.x, plan.window.y, plan.window.w, plan.window.h};
        SDL_Rect r{0, 0, 0, 0};
        if (!SDL_IntersectRect(&inside, &window, &r)) return true;
        cover = {r.x, r.y, r.w, r.h};
    } else {
        return true;
    }
    *cover_ = {cover.x - m_viewport.x, cover.y - m_viewport.y, cover.w, cover.h};
    return true;
}

void SdlRenderDevice::SetFontFile(const std::string& file_) {
    SetFontFile(FontStyle::Regular, file_);
    SetFontFile(FontStyle::Bold, file_);
}

void SdlRenderDevice::SetFontFile(FontStyle style_, const std::string& file_) {
    Face& face = m_faces[int(style_)];
    for (auto& [size, f] : face.sizes)
        if (f.font) TTF_CloseFont(f.font);
    face.sizes.clear();
    face.glyphsChecked = false;
    face.file = file_;
    face.reported = false;
}

void SdlRenderDevice::BeginFrame(IntSize size_, Color clear_) {
    ++m_frame;
    // Not before the first frame is shown: it needs none of them.
    if (m_frame > 1) makeOneTexture();
    m_inFrame = false;
    m_buffered = false;
    if (size_.w <= 0 || size_.h <= 0 || m_viewport.w <= 0 || m_viewport.h <= 0) return;  // minimised
    m_scaleX = float(m_viewport.w) / float(size_.w);
    m_scaleY = float(m_viewport.h) / float(size_.h);
    const SDL_Color c{channel(clear_.r), channel(clear_.g), channel(clear_.b), channel(clear_.a)};
    m_frameSize = size_;
    m_clear = c;
    m_commands.clear();

    if (m_offscreen) {
        if (!m_frameTexture || m_frameTextureSize != IntSize{m_viewport.w, m_viewport.h}) {
            if (m_frameTexture) SDL_DestroyTexture(m_frameTexture);
            m_frameTexture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                               m_viewport.w, m_viewport.h);
            m_frameTextureSize = {m_viewport.w, m_viewport.h};
            m_redrawNeeded = true;
            if (!m_frameTexture) {
                Log::Error(std::string("cannot create the frame texture: ") + SDL_GetError());
                return;
            }
            // The frame replaces what is under it; a translucent clear colour must not show the bars.
            SDL_SetTextureBlendMode(m_frameTexture, SDL_BLENDMODE_NONE);
        }
        // Drawn at EndFrame, and only when the picture differs from the last one.
        m_buffered = true;
        m_inFrame = true;
        return;
    }
    m_memory = nullptr;
    if (m_software && m_memorySource) {
        SDL_Surface* s = m_memorySource();
        const bool fits =
            s && s->pixels && !SDL_MUSTLOCK(s) && s->format && s->pitch % 4 == 0 &&
            (s->format->format == SDL_PIXELFORMAT_ARGB8888 || s->format->format == SDL_PIXELFORMAT_RGB888) &&
            m_viewport.x >= 0 && m_viewport.y >= 0 && m_viewport.x + m_viewport.w <= s->w &&
            m_viewport.y + m_viewport.h <= s->h;
        // Another surface than the last frame's holds none of its pixels.
        void* pixels = s ? s->pixels : nullptr;
        const IntSize size = s ? IntSize{s->w, s->h} : IntSize{};
        const Uint32 format = s && s->format ? s->format->format : 0;
        if (pixels != m_memoryPixels || size != m_memorySize || format != m_memoryFormat) {
            m_redrawNeeded = true;
            m_layerValid = false;
        }
        m_memoryPixels = pixels, m_memorySize = size, m_memoryFormat = format;
        if (fits) m_memory = s;
    }
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(m_renderer, &ow, &oh);
    SDL_RenderSetViewport(m_renderer, nullptr);
    const bool letterboxed =
        m_viewport.x != 0 || m_viewport.y != 0 || m_viewport.w != ow || m_viewport.h != oh;
    m_letterboxed = letterboxed;
    // With the still layer the draws wait for EndFrame, which knows what repeats; the target then
    // keeps the last frame, bars and all, and is drawn over only where this one differs.
    m_buffered = m_stillOn && SDL_RenderTargetSupported(m_renderer);
    if (letterboxed) {
        // The letterbox bars.
        if (!m_buffered || m_redrawNeeded) {
            SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
            SDL_RenderClear(m_renderer);
        }
        SDL_RenderSetViewport(m_renderer, &m_viewport);
    }
    SDL_RenderSetClipRect(m_renderer, nullptr);
    m_inFrame = true;
    if (!m_buffered) {
        clearTarget();
        m_damage.assign(1, SDL_Rect{0, 0, m_viewport.w, m_viewport.h});
    }
}

void SdlRenderDevice::clearTarget() {
    m_bands.Draw();
    SDL_SetRenderDrawColor(m_renderer, m_clear.r, m_clear.g, m_clear.b, m_clear.a);
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(m_renderer, &ow, &oh);
    SDL_Texture* target = SDL_GetRenderTarget(m_renderer);
    if (!target && (m_viewport.x != 0 || m_viewport.y != 0 || m_viewport.w != ow || m_viewport.h != oh)) {
        // A clear would wipe the bars too; fill only the viewport.
        SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
        SDL_RenderFillRect(m_renderer, nullptr);
        SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    } else {
        SDL_RenderClear(m_renderer);
    }
}

void SdlRenderDevice::SetStillLayer(bool on_) {
    m_stillOn = on_;
    m_layerValid = false;
    m_redrawNeeded = true;  // the frames drawn at once kept no record to compare against
    m_runs.clear();
}

TextureId SdlRenderDevice::addTexture(std::unique_ptr<SDL_Surface, FreeSurface> surface_, std::string key_,
                                      bool opaque_, TextureId id_) {
    SDL_Surface* surface = surface_.get();
    const bool readable = surface->format->format == SDL_PIXELFORMAT_ARGB8888 && !SDL_MUSTLOCK(surface);
    SDL_Texture* tex = nullptr;
    // Elsewhere SDL draws every picture, from its texture, made now.
    if (!m_software || !readable) {
        tex = SDL_CreateTextureFromSurface(m_renderer, surface);
        if (!tex) return 0;
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    }
    const TextureId id = id_ != 0 ? id_ : m_nextId++;
    Texture& t = m_textures[id];
    t = Texture{};
    t.texture = tex;
    t.size = {surface->w, surface->h};
    t.lastUsed = m_frame;
    t.textKey = std::move(key_);
    t.opaque = opaque_;
    t.lockable = tex == nullptr;
    if (!tex) {
        t.texels = std::move(surface_);
        m_texturesToMake = true;
    }
    return id;
}

namespace {
bool g_failTextures = false;
}  // namespace

void SdlRenderDevice::FailTexturesForTests(bool fail_) {
    g_failTextures = fail_;
}

bool SdlRenderDevice::makeTexture(Texture& texture_) {
    if (texture_.texture) return true;
    if (!texture_.texels || texture_.textureFailed) return false;
    SDL_Surface* surface = texture_.texels.get();
    // On the software renderer a streaming texture is the very surface SDL blits from, and
    // locking it shows its texels to the device's own draws at no cost.
    SDL_Texture* tex = g_failTextures
                           ? nullptr
                           : SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888,
                                               SDL_TEXTUREACCESS_STREAMING, surface->w, surface->h);
    if (g_failTextures) SDL_SetError("textures made to fail");
    if (tex && SDL_UpdateTexture(tex, nullptr, surface->pixels, surface->pitch) != 0) {
        SDL_DestroyTexture(tex);
        tex = nullptr;
    }
    if (!tex) {
        // Short of memory the game ends, as on any failed allocation; else SDL draws nothing of
        // it, the device's own draws still do.
        RequireRoom();
        texture_.textureFailed = true;
        Log::Error("cannot make a texture of " +
                   (texture_.file.empty() ? std::string("a text") : texture_.file) + ": " + SDL_GetError());
        return false;
    }
    SDL_SetTextureBlendMode(tex, texture_.blend);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    // The bands may still read the texels of draws listed before this one.
    m_bands.Draw();
    texture_.texture = tex;
    texture_.texels.reset();
    return true;
}

bool SdlRenderDevice::lockTexels(Texture& texture_, void** texels_, int* pitch_) {
    if (texture_.texels) {
        *texels_ = texture_.texels->pixels;
        *pitch_ = texture_.texels->pitch;
        return true;
    }
    return texture_.texture && texture_.lockable &&
           SDL_LockTexture(texture_.texture, nullptr, texels_, pitch_) == 0;
}

void SdlRenderDevice::unlockTexels(Texture& texture_) {
    if (!texture_.texels && texture_.texture) SDL_UnlockTexture(texture_.texture);
}

void SdlRenderDevice::makeOneTexture() {
    if (!m_texturesToMake) return;
    for (auto& [id, t] : m_textures)
        if (!t.texture && t.texels && !t.textureFailed) {
            makeTexture(t);
            return;
        }
    m_texturesToMake = false;
}

void SdlRenderDevice::SetDecoding(Decoding decoding_, int threads_) {
    m_decoding = decoding_;
    m_ahead.reset();
    m_unasked.clear();
    if (decoding_ != Decoding::Ahead) return;
    if (Early& e = early(); e.pool) {
        m_ahead = std::move(e.pool);
        m_unasked = std::move(e.files);
        e.files.clear();
        return;
    }
    m_ahead = std::make_unique<WorkPool<Decoded>>(&SdlRenderDevice::decodeFile, std::max(threads_, 0));
}

SdlRenderDevice::Early& SdlRenderDevice::early() {
    static Early e;
    return e;
}

void SdlRenderDevice::DecodeEarly(const std::vector<std::string>& files_, int threads_) {
    Early& e = early();
    // Here, before SDL starts: IMG_Load starts the PNG loader itself, which is not safe against
    // the main thread doing so at once.
    IMG_Init(IMG_INIT_PNG);
    if (!e.pool)
        e.pool = std::make_unique<WorkPool<Decoded>>(&SdlRenderDevice::decodeFile, std::max(threads_, 0));
    // The largest first: the first frame waits for the one that ends last.
    std::vector<std::pair<long long, std::string>> sized;
    for (const std::string& f : files_) {
        if (e.files.count(f)) continue;
        std::string why;
        if (const std::optional<IntSize> size = ReadPngSize(f, &why))
            sized.emplace_back(-(long long)size->w * size->h, f);
    }
    std::stable_sort(sized.begin(), sized.end(),
                     [](const auto& a_, const auto& b_) { return a_.first < b_.first; });
    for (const auto& [area, f] : sized) {
        e.pool->Put(f);
        e.files.insert(f);
    }
}

void SdlRenderDevice::ForgetUnasked() {
    if (m_ahead)
        for (const std::string& f : m_unasked) m_ahead->Forget(f);
    m_unasked.clear();
}

int SdlRenderDevice::AheadThreads() {
    return std::clamp(int(std::thread::hardware_concurrency()) - 1, 1, 4);
}

std::size_t SdlRenderDevice::DecodingThreadCount() const {
    return m_ahead ? m_ahead->ThreadCount() : 0;
}

TextureId SdlRenderDevice::LoadTexture(const std::string& file_) {
    if (auto it = m_fileIds.find(file_); it != m_fileIds.end()) return it->second;
    TextureId id = 0;
    std::string why;
    // The header first: a PNG claiming a huge size would make the decoder allocate all of it.
    const std::optional<IntSize> size = ReadPngSize(file_, &why);
    if (!size && why == PngTooLarge) {
        Log::Error("cannot load image " + file_ + ": it " + why + " (" + std::to_string(MaxTextureSide) +
                   " pixels a side at most)");
    } else if (m_decoding != Decoding::AtLoad && size) {
        id = m_nextId++;
        Texture t;
        t.size = *size;
        t.lastUsed = m_frame;
        t.pending = file_;
        m_textures[id] = std::move(t);
        if (m_ahead) m_ahead->Put(file_);
        m_unasked.erase(file_);
    } else {
        id = decode(file_, 0);
    }
    // A failure is remembered too, so a missing file costs one log line, not one per frame.
    m_fileIds[file_] = id;
    return id;
}

SdlRenderDevice::Decoded SdlRenderDevice::decodeFile(const std::string& file_) {
    Decoded d;
    bool alpha = false;
    if (SDL_Surface* argb = DecodePngArgb(file_, &alpha)) {
        d.opaque = !alpha || fullAlpha(argb);
        d.argb.reset(argb);
        if (!d.opaque) cut(argb, d.shape);
        return d;
    }
    SDL_Surface* s = IMG_Load(file_.c_str());
    if (!s) {
        d.error = "cannot load image " + file_ + ": " + IMG_GetError();
        return d;
    }
    SDL_Surface* argb = toArgb(s, &d.opaque);
    SDL_FreeSurface(s);
    if (!argb) {
        d.error = "cannot make a texture of " + file_ + ": " + SDL_GetError();
        return d;
    }
    d.argb.reset(argb);
    if (!d.opaque) cut(argb, d.shape);
    return d;
}

TextureId SdlRenderDevice::adopt(const std::string& file_, Decoded decoded_, TextureId id_) {
    // A picture that could not be had for want of memory ends the game (RequireRoom throws), as
    // any failed allocation does, rather than going missing.
    if (!decoded_.argb) {
        RequireRoom();
        Log::Error(decoded_.error);
        return 0;
    }
    const TextureId id = addTexture(std::move(decoded_.argb), {}, decoded_.opaque, id_);
    if (id == 0) {
        RequireRoom();
        Log::Error("cannot make a texture of " + file_ + ": " + SDL_GetError());
        return 0;
    }
    Texture& t = m_textures[id];
    t.file = file_;
    t.tiles = std::move(decoded_.shape.tiles);
    t.tileCols = decoded_.shape.tileCols;
    t.tileRows = decoded_.shape.tileRows;
    t.pieces = std::move(decoded_.shape.pieces);
    t.rowFirst = std::move(decoded_.shape.rowFirst);
    t.rowLast = std::move(decoded_.shape.rowLast);
    return id;
}

TextureId SdlRenderDevice::decode(const std::string& file_, TextureId id_) {
    const TextureId id = adopt(file_, m_ahead ? m_ahead->Take(file_) : decodeFile(file_), id_);
    if (id != 0) m_decodedFiles.push_back(file_);
    return id;
}

IntSize SdlRenderDevice::TextureSize(TextureId texture_) const {
    auto it = m_textures.find(texture_);
    return it == m_textures.end() ? IntSize{} : it->second.size;
}

std::size_t SdlRenderDevice::OpenFontCount() const {
    std::size_t n = 0;
    for (const Face& face : m_faces)
        n += std::size_t(std::count_if(face.sizes.begin(), face.sizes.end(),
                                       [](const auto& f_) { return f_.second.font; }));
    return n;
}

const std::string& SdlRenderDevice::FontFile(FontStyle style_) {
    Face& face = m_faces[int(style_)];
    if (!face.file) {
        std::string error, warning;
        face.file = FontLocator::Find(FontSearch::Default(style_), &error, &warning);
        if (!warning.empty()) Log::Error(warning);
        if (face.file->empty()) {
            Log::Error(error);
            face.reported = true;
        }
    }
    return *face.file;
}

TTF_Font* SdlRenderDevice::font(FontStyle style_, int pixelSize_) {
    Face& face = m_faces[int(style_)];
    ++m_fontUse;
    if (auto it = face.sizes.find(pixelSize_); it != face.sizes.end()) {
        it->second.lastUsed = m_fontUse;
        return it->second.font;
    }
    // Every open size holds the font file open and its glyph caches in memory; a window resized
    // over and over asks for a new size each time. The sizes of one layout are few.
    if (face.sizes.size() >= MaxOpenFonts) {
        auto oldest = std::min_element(
            face.sizes.begin(), face.sizes.end(),
            [](const auto& a_, const auto& b_) { return a_.second.lastUsed < b_.second.lastUsed; });
        if (oldest->second.font) TTF_CloseFont(oldest->second.font);
        face.sizes.erase(oldest);
    }
    const std::string& file = FontFile(style_);
    TTF_Font* f = nullptr;
    if (!file.empty() && SdlLibrary::TextReady()) {
        // SDL2_ttf sizes are points at 72 dpi, which makes them pixels.
        f = TTF_OpenFont(file.c_str(), pixelSize_);
        ++m_fontOpens;
        if (!f && !face.reported) {
            Log::Error("cannot open font " + file + ": " + TTF_GetError());
            face.reported = true;
        }
        if (f && !face.glyphsChecked && !TTF_GlyphIsProvided32(f, 0x3042))
            Log::Error("font " + file + " has no Japanese glyphs; install " + FontLocator::Package);
        if (f) face.glyphsChecked = true;
    } else if (!face.reported) {
        Log::Error(file.empty() ? "no font file is set, text will not show"
                                : "SDL2_ttf is not running, text will not show");
        face.reported = true;
    }
    face.sizes[pixelSize_] = {f, m_fontUse};
    return f;
}

TextureId SdlRenderDevice::TextTexture(const std::string& utf8_, int pixelSize_, int wrapWidth_,
                                       TextAlign align_, IntSize* size_, FontStyle style_) {
    if (size_) *size_ = {};
    if (utf8_.empty() || pixelSize_ <= 0) return 0;
    const int wrap = std::max(wrapWidth_, 0);
    std::string key = textKey(utf8_, pixelSize_, wrap, align_, style_);
    if (auto it = m_textIds.find(key); it != m_textIds.end()) {
        Texture& t = m_textures[it->second];
        t.lastUsed = m_frame;
        if (size_) *size_ = t.size;
        return it->second;
    }
    TTF_Font* f = font(style_, pixelSize_);
    if (!f) return 0;
    const SDL_Color white{255, 255, 255, 255};
    // The wrapped renderer also honours line breaks; with a width of 0 it breaks only on them. The
    // fonts are shared by every text of a size, so the alignment is set for each rendering.
    const bool wrapped = wrap > 0 || utf8_.find('\n') != std::string::npos;
    if (wrapped) TTF_SetFontWrappedAlign(f, wrappedAlign(align_));
    ++m_textRenders;
    SDL_Surface* s = wrapped ? TTF_RenderUTF8_Blended_Wrapped(f, utf8_.c_str(), white, Uint32(wrap))
                             : TTF_RenderUTF8_Blended(f, utf8_.c_str(), white);
    if (!s) {
        Log::Error("cannot render text \"" + utf8_ + "\": " + TTF_GetError());
        return 0;
    }
    const TextureId id = addTexture(std::unique_ptr<SDL_Surface, FreeSurface>(s), key, false, 0);
    if (id == 0) return 0;
    m_textIds.emplace(std::move(key), id);
    if (size_) *size_ = m_textures[id].size;
    return id;
}

void SdlRenderDevice::Draw(const Quad& quad_) {
    if (!m_inFrame) return;
    // A draw at no alpha shows nothing; kept, it would still count as a change and block the
    // draws above it from the still layer (a badge faded out but left drawn).
    if (channel(quad_.color.a) == 0) return;
    if (quad_.texture != 0) {
        auto it = m_textures.find(quad_.texture);
        if (it == m_textures.end()) return;
        // Drawing counts as use now, whether or not the frame is rasterised.
        it->second.lastUsed = m_frame;
        if (m_piecesOn) {
            // The pieces are known once the picture is decoded.
            if (!it->second.pending.empty()) {
                if (!decodePending(quad_.texture)) return;
                it = m_textures.find(quad_.texture);
            }
            if (exact(quad_, it->second)) {
                if (!it->second.pieces.empty() && drawPieces(quad_, it->second)) return;
                if (!it->second.tiles.empty() && drawTrimmed(quad_, it->second)) return;
            }
        }
    }
    emit(quad_, false);
}

void SdlRenderDevice::emit(const Quad& quad_, bool opaque_) {
    if (m_buffered) {
        Command c;
        c.quad = quad_;
        c.opaque = opaque_;
        m_commands.push_back(c);
        return;
    }
    rasterise(quad_, opaque_);
}

bool SdlRenderDevice::exact(const Quad& quad_, const Texture& texture_) const {
    const Vec2* c = quad_.corners;
    Rect src = quad_.src;
    if (src.w == 0 || src.h == 0) src = {0, 0, float(texture_.size.w), float(texture_.size.h)};
    const float x0 = c[0].x * m_scaleX, y0 = c[0].y * m_scaleY;
    const float x1 = c[2].x * m_scaleX, y1 = c[2].y * m_scaleY;
    auto whole = [](float v_) { return v_ == std::floor(v_) && std::fabs(v_) < 1e6f; };
    return c[1].x == c[2].x && c[1].y == c[0].y && c[3].x == c[0].x && c[3].y == c[2].y && whole(x0) &&
           whole(y0) && x1 - x0 == src.w && y1 - y0 == src.h && whole(src.x) && whole(src.y) &&
           whole(src.w) && whole(src.h);
}

bool SdlRenderDevice::drawPieces(const Quad& quad_, const Texture& texture_) {
    const Vec2* c = quad_.corners;
    // Upright and not mirrored: the pieces map onto the screen by a scale and an offset.
    const float x0 = c[0].x, y0 = c[0].y, x1 = c[2].x, y1 = c[2].y;
    if (!(c[1].x == x1 && c[1].y == y0 && c[3].x == x0 && c[3].y == y1 && x1 > x0 && y1 > y0)) return false;
    if ((x1 - x0) * (y1 - y0) * m_scaleX * m_scaleY < PieceMinPixels) return false;
    Rect src = quad_.src;
    if (src.w == 0 || src.h == 0) src = {0, 0, float(texture_.size.w), float(texture_.size.h)};
    if (src.w <= 0 || src.h <= 0) return false;
    const float sx = (x1 - x0) / src.w, sy = (y1 - y0) / src.h;
    for (const Piece& p : texture_.pieces) {
        const float u0 = std::max(src.x, float(p.src.x)), v0 = std::max(src.y, float(p.src.y));
        const float u1 = std::min(src.x + src.w, float(p.src.x + p.src.w));
        const float v1 = std::min(src.y + src.h, float(p.src.y + p.src.h));
        if (u1 <= u0 || v1 <= v0) continue;
        Quad q = quad_;
        q.src = {u0, v0, u1 - u0, v1 - v0};
        // The same expression for every edge, so pieces that meet share their edge exactly.
        auto px = [&](float u_) { return u_ == src.x + src.w ? x1 : x0 + (u_ - src.x) * sx; };
        auto py = [&](float v_) { return v_ == src.y + src.h ? y1 : y0 + (v_ - src.y) * sy; };
        q.corners[0] = {px(u0), py(v0)};
        q.corners[1] = {px(u1), py(v0)};
        q.corners[2] = {px(u1), py(v1)};
        q.corners[3] = {px(u0), py(v1)};
        emit(q, p.opaque);
    }
    return true;
}

bool SdlRenderDevice::decodePending(TextureId id_) {
    auto it = m_textures.find(id_);
    if (it == m_textures.end()) return false;
    if (it->second.pending.empty()) return it->second.texture || it->second.texels;
    // A picture that does not decode after all draws nothing from then on, and said so once.
    const std::string file = std::move(it->second.pending);
    it->second.pending.clear();
    return decode(file, id_) != 0;
}

void SdlRenderDevice::cut(const SDL_Surface* surface_, Texture& into_) {
    const int w = surface_->w, h = surface_->h, t = TrimTile;
    const int cols = (w + t - 1) / t, rows = (h + t - 1) / t;
    std::vector<unsigned char>& kind = into_.tiles;
    kind.assign(std::size_t(cols) * std::size_t(rows), 0);
    into_.tileCols = cols;
    into_.tileRows = rows;
    into_.rowFirst.assign(std::size_t(h), w);
    into_.rowLast.assign(std::size_t(h), -1);
    for (int y = 0; y < h; ++y) {
        const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface_->pixels) +
                                                            y * surface_->pitch);
        int first = 0, last = w - 1;
        while (first < w && (row[first] >> 24) == 0) ++first;
        while (last > first && (row[last] >> 24) == 0) --last;
        if (first < w) into_.rowFirst[std::size_t(y)] = first, into_.rowLast[std::size_t(y)] = last;
    }
    for (int ty = 0; ty < rows; ++ty) {
        for (int tx = 0; tx < cols; ++tx) {
            bool clear = true, full = true;
            for (int y = ty * t; y < std::min(h, ty * t + t) && (clear || full); ++y) {
                const Uint32* row = reinterpret_cast<const Uint32*>(
                    static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch);
                for (int x = tx * t; x < std::min(w, tx * t + t); ++x) {
                    const Uint32 a = row[x] >> 24;
                    clear = clear && a == 0;
                    full = full && a == 0xff;
                }
            }
            kind[std::size_t(ty) * std::size_t(cols) + std::size_t(tx)] = clear ? 0 : full ? 1 : 2;
        }
    }
    into_.pieces.clear();
    if (w * h < PieceMinTexels) return;
    // Pieces on coarser tiles: runs of one kind along a row of them; a row cut like the one above
    // extends its pieces down.
    constexpr int k = PieceTile / TrimTile;
    const int pcols = (cols + k - 1) / k, prows = (rows + k - 1) / k;
    auto coarse = [&](int px_, int py_) {
        unsigned char out = 255;
        for (int y = py_ * k; y < std::min(rows, py_ * k + k); ++y)
            for (int x = px_ * k; x < std::min(cols, px_ * k + k); ++x) {
                const unsigned char c = kind[std::size_t(y) * std::size_t(cols) + std::size_t(x)];
                out = out == 255 ? c : out == c ? out : 2;
            }
        return out;
    };
    struct Run {
        int c0, c1;
        unsigned char k;
        bool operator==(const Run&) const = default;
    };
    std::vector<Piece>& pieces = into_.pieces;
    std::vector<Run> above, runs;
    std::size_t firstOfAbove = 0;
    long mixed = 0;
    for (int py = 0; py < prows; ++py) {
        runs.clear();
        for (int px = 0; px < pcols;) {
            const unsigned char c = coarse(px, py);
            int end = px + 1;
            while (end < pcols && coarse(end, py) == c) ++end;
            if (c != 0) runs.push_back({px, end, c});
            if (c == 2) mixed += end - px;
            px = end;
        }
        const int y0 = py * PieceTile, y1 = std::min(h, y0 + PieceTile);
        if (py > 0 && runs == above) {
            for (std::size_t i = firstOfAbove; i < pieces.size(); ++i) pieces[i].src.h = y1 - pieces[i].src.y;
            continue;
        }
        firstOfAbove = pieces.size();
        for (const Run& r : runs)
            pieces.push_back(
                {{r.c0 * PieceTile, y0, std::min(w, r.c1 * PieceTile) - r.c0 * PieceTile, y1 - y0},
                 r.k == 1});
        above = runs;
    }
    // Worth it only when most of the picture is clear or opaque, in few pieces.
    if (pieces.size() > MaxPieces || mixed * 2 > long(pcols) * long(prows)) pieces.clear();
}

bool SdlRenderDevice::drawTrimmed(const Quad& quad_, const Texture& texture_) {
    Rect src = quad_.src;
    if (src.w == 0 || src.h == 0) src = {0, 0, float(texture_.size.w), float(texture_.size.h)};
    if (src.w <= 0 || src.h <= 0 || texture_.tileCols <= 0) return false;
    const int t = TrimTile;
    const int c0 = std::clamp(int(std::floor(src.x / t)), 0, texture_.tileCols);
    const int c1 = std::clamp(int(std::ceil((src.x + src.w) / t)), 0, texture_.tileCols);
    const int r0 = std::clamp(int(std::floor(src.y / t)), 0, texture_.tileRows);
    const int r1 = std::clamp(int(std::ceil((src.y + src.h) / t)), 0, texture_.tileRows);
    int x0 = c1, x1 = c0, y0 = r1, y1 = r0;
    for (int r = r0; r < r1; ++r) {
        const unsigned char* row = &texture_.tiles[std::size_t(r) * std::size_t(texture_.tileCols)];
        for (int c = c0; c < c1; ++c)
            if (row[c] != 0) {
                x0 = std::min(x0, c), x1 = std::max(x1, c + 1);
                y0 = std::min(y0, r), y1 = std::max(y1, r + 1);
            }
    }
    if (x0 >= x1 || y0 >= y1) return true;  // all clear: nothing shows
    const float u0 = std::max(src.x, float(x0 * t)), u1 = std::min(src.x + src.w, float(x1 * t));
    const float v0 = std::max(src.y, float(y0 * t)), v1 = std::min(src.y + src.h, float(y1 * t));
    if (u0 == src.x && v0 == src.y && u1 == src.x + src.w && v1 == src.y + src.h) return false;
    // The quad is a parallelogram: the trimmed one lies on the same texel-to-screen map.
    const Vec2* c = quad_.corners;
    auto at = [&](float u_, float v_) {
        const float a = (u_ - src.x) / src.w, b = (v_ - src.y) / src.h;
        return Vec2{c[0].x + a * (c[1].x - c[0].x) + b * (c[3].x - c[0].x),
                    c[0].y + a * (c[1].y - c[0].y) + b * (c[3].y - c[0].y)};
    };
    Quad q = quad_;
    q.src = {u0, v0, u1 - u0, v1 - v0};
    q.corners[0] = at(u0, v0);
    q.corners[1] = at(u1, v0);
    q.corners[2] = at(u1, v1);
    q.corners[3] = at(u0, v1);
    emit(q, false);
    return true;
}

void SdlRenderDevice::rasterise(const Quad& quad_, bool opaque_, SDL_FPoint shift_, bool plain_) {
    SDL_Texture* tex = nullptr;
    Texture* texture = nullptr;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    if (quad_.texture != 0) {
        auto it = m_textures.find(quad_.texture);
        if (it == m_textures.end()) return;
        if (!it->second.pending.empty()) {
            // Decoded on its first draw.
            if (!decodePending(quad_.texture)) return;
            it = m_textures.find(quad_.texture);
        }
        Texture& t = it->second;
        t.lastUsed = m_frame;
        if (!t.texture && !t.texels) return;
        tex = t.texture;
        texture = &t;
        if (quad_.src.w != 0 && quad_.src.h != 0 && t.size.w > 0 && t.size.h > 0) {
            u0 = quad_.src.x / float(t.size.w);
            v0 = quad_.src.y / float(t.size.h);
            u1 = (quad_.src.x + quad_.src.w) / float(t.size.w);
            v1 = (quad_.src.y + quad_.src.h) / float(t.size.h);
        }
    }
    const SDL_Color c = plain_ ? SDL_Color{255, 255, 255, 255}
                               : SDL_Color{channel(quad_.color.r), channel(quad_.color.g),
                                           channel(quad_.color.b), channel(quad_.color.a)};
    if (c.a == 0) return;
    if (texture) {
        // Blending costs the software renderer several times a plain copy; an opaque image drawn at
        // full alpha looks the same either way.
        const SDL_BlendMode blend =
            plain_ || ((texture->opaque || opaque_) && c.a == 255) ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
        if (blend != texture->blend) {
            if (tex) SDL_SetTextureBlendMode(tex, blend);
            texture->blend = blend;
        }
    }
    SDL_FPoint p[4];
    for (int i = 0; i < 4; ++i)
        p[i] = {quad_.corners[i].x * m_scaleX - shift_.x, quad_.corners[i].y * m_scaleY - shift_.y};
    const SDL_FPoint uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    // Only the triangles are the span rasteriser's.
    const bool axisAligned = upright(p);
    if (!texture && axisAligned && m_memory && fillInMemory(p, c)) return;
    if (texture && axisAligned && m_memory && m_ownCopies && texture->lockable &&
        copyInMemory(quad_.texture, *texture, p, uv, c))
        return;
    if (axisAligned || !texture || !m_software) {
        if (texture && !makeTexture(*texture)) return;
        fillTriangles(texture ? texture->texture : nullptr, p, uv, c);
        return;
    }
    // SDL's software filler keeps a texel coordinate times the triangle's area (in half pixels) in
    // an int: a large turned picture from a large texture wraps it and picks wrong texels (a 3x
    // figure on a 4K screen). Such a quad is drawn as four smaller ones, the same way on both paths.
    turnedPieces(texture, tex, p, uv, c, 0);
}

void SdlRenderDevice::turnedPieces(Texture* texture_, SDL_Texture* tex_, const SDL_FPoint (&p_)[4],
                                   const SDL_FPoint (&uv_)[4], SDL_Color c_, int depth_) {
    double texel = 0;
    for (const SDL_FPoint& t : uv_)
        texel = std::max({texel, double(t.x) * texture_->size.w, double(t.y) * texture_->size.h});
    if (wrapShare(p_, texel) > 1 && depth_ < 6) {
        auto mid = [](SDL_FPoint a_, SDL_FPoint b_) {
            return SDL_FPoint{(a_.x + b_.x) / 2, (a_.y + b_.y) / 2};
        };
        const SDL_FPoint pm[4] = {mid(p_[0], p_[1]), mid(p_[1], p_[2]), mid(p_[2], p_[3]), mid(p_[3], p_[0])};
        const SDL_FPoint tm[4] = {mid(uv_[0], uv_[1]), mid(uv_[1], uv_[2]), mid(uv_[2], uv_[3]),
                                  mid(uv_[3], uv_[0])};
        const SDL_FPoint pc = mid(pm[0], pm[2]), tc = mid(tm[0], tm[2]);
        const SDL_FPoint pieces[4][4] = {{p_[0], pm[0], pc, pm[3]},
                                         {pm[0], p_[1], pm[1], pc},
                                         {pc, pm[1], p_[2], pm[2]},
                                         {pm[3], pc, pm[2], p_[3]}};
        const SDL_FPoint texels[4][4] = {{uv_[0], tm[0], tc, tm[3]},
                                         {tm[0], uv_[1], tm[1], tc},
                                         {tc, tm[1], uv_[2], tm[2]},
                                         {tm[3], tc, tm[2], uv_[3]}};
        for (int i = 0; i < 4; ++i) turnedPieces(texture_, tex_, pieces[i], texels[i], c_, depth_ + 1);
        return;
    }
    if (m_spansOn && texture_->lockable &&
        drawSpans(*texture_, p_, uv_, c_, texture_->blend == SDL_BLENDMODE_BLEND))
        return;
    if (!makeTexture(*texture_)) return;
    fillTriangles(texture_->texture, p_, uv_, c_);
}

void SdlRenderDevice::fillTriangles(SDL_Texture* tex_, const SDL_FPoint (&p_)[4], const SDL_FPoint (&uv_)[4],
                                    SDL_Color c_) {
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) v[i] = SDL_Vertex{p_[i], c_, uv_[i]};
    static const int Indices[6] = {0, 1, 2, 0, 2, 3};
    m_bands.Draw();
    SDL_RenderGeometry(m_renderer, tex_, v, 4, Indices, 6);
}

bool SdlRenderDevice::drawSpans(Texture& texture_, const SDL_FPoint (&p_)[4], const SDL_FPoint (&uv_)[4],
                                SDL_Color c_, bool blend_) {
    summariseRows(texture_);
    SDL_Rect view{0, 0, 0, 0};
    SDL_RenderGetViewport(m_renderer, &view);
    // What SDL would touch: the box of the truncated corners, inside the viewport and the clip.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (int i = 0; i < 4; ++i) {
        if (!(std::fabs(p_[i].x) < 1e6f) || !(std::fabs(p_[i].y) < 1e6f)) return false;
        const int x = int(p_[i].x), y = int(p_[i].y);
        x0 = i == 0 ? x : std::min(x0, x), x1 = i == 0 ? x : std::max(x1, x);
        y0 = i == 0 ? y : std::min(y0, y), y1 = i == 0 ? y : std::max(y1, y);
    }
    SDL_Rect area{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    const SDL_Rect whole{0, 0, view.w, view.h};
    if (!SDL_IntersectRect(&area, &whole, &area)) return true;
    if (SDL_RenderIsClipEnabled(m_renderer)) {
        SDL_Rect clip{0, 0, 0, 0};
        SDL_RenderGetClipRect(m_renderer, &clip);
        if (!SDL_IntersectRect(&area, &clip, &area)) return true;
    }
    // SDL reads the target in its own pixels, the viewport's origin included.
    const SDL_Rect read{area.x + view.x, area.y + view.y, area.w, area.h};
    int memoryPitch = 0;
    if (std::uint32_t* memory = bandTarget(&memoryPitch)) {
        // The frame is plain memory: drawn where it lies, on bands with the draws next to it. A
        // streaming texture of the software renderer locks as its surface's own pixels, which stay
        // where they are until the texture goes, so they are read after the unlock.
        void* texels = nullptr;
        int texelPitch = 0;
        if (!lockTexels(texture_, &texels, &texelPitch)) return false;
        SpanPixels into;
        into.pixels = memory + std::ptrdiff_t(read.y) * memoryPitch + read.x;
        into.pitch = memoryPitch;
        into.x = read.x, into.y = read.y, into.w = read.w, into.h = read.h;
        spanInto(into, texture_, texels, texelPitch, p_, uv_, c_, blend_, view, true);
        unlockTexels(texture_);
        ++m_spanDrawsNow;
        return true;
    }
    m_bands.Draw();
    if (!m_spanScratch || m_spanScratchSize.w < area.w || m_spanScratchSize.h < area.h) {
        if (m_spanScratch) SDL_DestroyTexture(m_spanScratch);
        const IntSize size{std::max(area.w, m_spanScratchSize.w), std::max(area.h, m_spanScratchSize.h)};
        m_spanScratch = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                          size.w, size.h);
        m_spanScratchSize = m_spanScratch ? size : IntSize{};
        if (!m_spanScratch) {
            Log::Error(std::string("cannot make the span rasteriser's texture, SDL draws turned pictures: ") +
                       SDL_GetError());
            m_spansOn = false;
            return false;
        }
        SDL_SetTextureBlendMode(m_spanScratch, SDL_BLENDMODE_NONE);
    }
    void* texels = nullptr;
    int texelPitch = 0;
    if (!lockTexels(texture_, &texels, &texelPitch)) return false;
    void* pixels = nullptr;
    int pitch = 0;
    const SDL_Rect scratch{0, 0, area.w, area.h};
    if (SDL_LockTexture(m_spanScratch, &scratch, &pixels, &pitch) != 0) {
        unlockTexels(texture_);
        return false;
    }
    const bool ok = SDL_RenderReadPixels(m_renderer, &read, SDL_PIXELFORMAT_ARGB8888, pixels, pitch) == 0;
    if (ok) {
        SpanPixels into;
        into.pixels = static_cast<std::uint32_t*>(pixels);
        into.pitch = pitch / 4;
        into.x = read.x, into.y = read.y, into.w = read.w, into.h = read.h;
        spanInto(into, texture_, texels, texelPitch, p_, uv_, c_, blend_, view, false);
    }
    SDL_UnlockTexture(m_spanScratch);
    unlockTexels(texture_);
    if (!ok) return false;
    SDL_RenderCopy(m_renderer, m_spanScratch, &scratch, &area);
    ++m_spanDrawsNow;
    return true;
}

void SdlRenderDevice::summariseRows(Texture& texture_) {
    const std::size_t blocks = std::size_t(SpanRowBlocks(texture_.size.h));
    if (texture_.rowFirst.size() != std::size_t(texture_.size.h) ||
        texture_.rowLast.size() != std::size_t(texture_.size.h) || texture_.blockFirst.size() == blocks)
        return;
    texture_.blockFirst.resize(blocks);
    texture_.blockLast.resize(blocks);
    SummariseSpanRows(texture_.rowFirst.data(), texture_.rowLast.data(), texture_.size.w, texture_.size.h,
                      texture_.blockFirst.data(), texture_.blockLast.data());
}

void SdlRenderDevice::spanInto(const SpanPixels& into_, const Texture& texture_, const void* texels_,
                               int texelPitch_, const SDL_FPoint (&p_)[4], const SDL_FPoint (&uv_)[4],
                               SDL_Color c_, bool blend_, const SDL_Rect& view_, bool listed_) {
    SpanTexels from{static_cast<const std::uint32_t*>(texels_), texelPitch_ / 4, texture_.size.w,
                    texture_.size.h};
    if (texture_.rowFirst.size() == std::size_t(texture_.size.h) &&
        texture_.rowLast.size() == std::size_t(texture_.size.h)) {
        from.rowFirst = texture_.rowFirst.data();
        from.rowLast = texture_.rowLast.data();
        if (texture_.blockFirst.size() == std::size_t(SpanRowBlocks(texture_.size.h))) {
            from.blockFirst = texture_.blockFirst.data();
            from.blockLast = texture_.blockLast.data();
        }
    }
    SpanQuad q;
    for (int i = 0; i < 4; ++i) {
        q.xy[i][0] = p_[i].x, q.xy[i][1] = p_[i].y;
        q.uv[i][0] = uv_[i].x, q.uv[i][1] = uv_[i].y;
    }
    q.r = c_.r, q.g = c_.g, q.b = c_.b, q.a = c_.a;
    q.blend = blend_;
    q.offsetX = view_.x, q.offsetY = view_.y;
    if (listed_)
        m_bands.Quad(into_, from, q);
    else
        DrawSpanQuad(into_, from, q);
}

std::uint64_t SdlRenderDevice::scaledKey(const Quad& quad_, SDL_FPoint* at_, SDL_FPoint* far_) const {
    float x0 = quad_.corners[0].x * m_scaleX, y0 = quad_.corners[0].y * m_scaleY, x1 = x0, y1 = y0;
    for (const Vec2& c : quad_.corners) {
        x0 = std::fmin(x0, c.x * m_scaleX), x1 = std::fmax(x1, c.x * m_scaleX);
        y0 = std::fmin(y0, c.y * m_scaleY), y1 = std::fmax(y1, c.y * m_scaleY);
    }
    // Moved by whole pixels only, so SDL places and sizes the picture in the copy as on screen.
    const SDL_FPoint at{std::floor(x0), std::floor(y0)};
    Quad local = quad_;
    local.color = {1, 1, 1, 1};
    for (Vec2& c : local.corners) c = {c.x * m_scaleX - at.x, c.y * m_scaleY - at.y};
    if (at_) *at_ = at;
    if (far_) *far_ = {x1, y1};
    return itemKey(local, {});
}

SdlRenderDevice::Scaled* SdlRenderDevice::scaledCopy(const Quad& quad_) {
    SDL_FPoint at{0, 0}, far{0, 0};
    const std::uint64_t key = scaledKey(quad_, &at, &far);
    const float x1 = far.x, y1 = far.y;
    auto found = m_scaled.find(key);
    if (found == m_scaled.end()) {
        const int w = int(std::ceil(x1 - at.x)) + 2, h = int(std::ceil(y1 - at.y)) + 2;
        SDL_Texture* copy =
            SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!copy) {
            Log::Error(std::string("cannot make a scaled copy, stretched pictures redraw whole: ") +
                       SDL_GetError());
            m_scaledOn = false;
            return nullptr;
        }
        SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_BLEND);
        m_bands.Draw();
        SDL_SetRenderTarget(m_renderer, copy);
        SDL_RenderSetClipRect(m_renderer, nullptr);
        SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 0);
        SDL_RenderClear(m_renderer);
        rasterise(quad_, false, at, true);
        found = m_scaled.emplace(key, Scaled{copy, 0, 0, w, h, 0}).first;
    }
    found->second.x = int(at.x), found->second.y = int(at.y);
    found->second.lastUsed = m_frame;
    return &found->second;
}

void SdlRenderDevice::drawItem(const Item& it_) {
    if (!it_.scaled || !m_scaledOn) {
        rasterise(it_.quad, it_.opaque);
        return;
    }
    const Scaled* copy = scaledCopy(it_.quad);
    if (!copy) {
        rasterise(it_.quad, it_.opaque);
        return;
    }
    // Blended even where the picture is opaque: a texel of full alpha blends to itself, and the
    // clear margin round the picture leaves what lies below.
    const SDL_Color c{channel(it_.quad.color.r), channel(it_.quad.color.g), channel(it_.quad.color.b),
                      channel(it_.quad.color.a)};
    if (c.a == 0) return;
    SDL_SetTextureColorMod(copy->texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(copy->texture, c.a);
    const SDL_Rect to{copy->x, copy->y, copy->w, copy->h};
    m_bands.Draw();
    SDL_RenderCopy(m_renderer, copy->texture, nullptr, &to);
}

void SdlRenderDevice::SetClip(const Rect& clip_) {
    if (!m_inFrame) return;
    if (m_buffered) {
        Command c;
        c.clip = true;
        c.clipRect = clip_;
        m_commands.push_back(c);
        return;
    }
    applyClip(clip_);
}

void SdlRenderDevice::applyClip(const Rect& clip_) {
    if (clip_.w <= 0 || clip_.h <= 0) {
        SDL_RenderSetClipRect(m_renderer, nullptr);
        return;
    }
    // Outward to whole pixels, so content touching the edge of the clip is not shaved off.
    const int x0 = int(std::floor(clip_.x * m_scaleX)), y0 = int(std::floor(clip_.y * m_scaleY));
    const int x1 = int(std::ceil((clip_.x + clip_.w) * m_scaleX)),
              y1 = int(std::ceil((clip_.y + clip_.h) * m_scaleY));
    const SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
    SDL_RenderSetClipRect(m_renderer, &r);
}

SDL_Rect SdlRenderDevice::pixelClip(const Rect& clip_) const {
    const SDL_Rect whole{0, 0, m_viewport.w, m_viewport.h};
    if (clip_.w <= 0 || clip_.h <= 0) return whole;
    const int x0 = int(std::floor(clip_.x * m_scaleX)), y0 = int(std::floor(clip_.y * m_scaleY));
    const int x1 = int(std::ceil((clip_.x + clip_.w) * m_scaleX)),
              y1 = int(std::ceil((clip_.y + clip_.h) * m_scaleY));
    SDL_Rect r{x0, y0, x1 - x0, y1 - y0}, out{0, 0, 0, 0};
    return SDL_IntersectRect(&r, &whole, &out) ? out : SDL_Rect{0, 0, 0, 0};
}

bool SdlRenderDevice::Item::operator==(const Item& o_) const {
    return std::equal(std::begin(shape.corners), std::end(shape.corners), std::begin(o_.shape.corners)) &&
           shape.src == o_.shape.src && shape.texture == o_.shape.texture && shape.color == o_.shape.color &&
           clip == o_.clip && opaque == o_.opaque;
}

Quad SdlRenderDevice::shape(const Quad& quad_) const {
    if (!m_software || quad_.texture == 0) return quad_;
    SDL_FPoint p[4];
    for (int i = 0; i < 4; ++i) {
        p[i] = {quad_.corners[i].x * m_scaleX, quad_.corners[i].y * m_scaleY};
        if (!(std::fabs(p[i].x) < 1e6f) || !(std::fabs(p[i].y) < 1e6f)) return quad_;
    }
    // Only a turned quad: SDL blits an upright one from its float rectangle.
    if (upright(p)) return quad_;
    auto t = m_textures.find(quad_.texture);
    if (t == m_textures.end()) return quad_;
    // One that turnedPieces cuts (or might, near its bound) splits at its float midpoints.
    if (wrapShare(p, double(std::max(t->second.size.w, t->second.size.h))) > 0.25) return quad_;
    // SDL queues a turned quad's corners truncated to whole pixels, and the span rasteriser does
    // the same: a figure that moved less than that (a pile settling) gives the very same pixels.
    Quad out = quad_;
    for (int i = 0; i < 4; ++i) out.corners[i] = {float(int(p[i].x)), float(int(p[i].y))};
    return out;
}

void SdlRenderDevice::Cover::Reset(int w_, int h_) {
    m_cols = std::max(0, (w_ + Cell - 1) / Cell);
    m_rows = std::max(0, (h_ + Cell - 1) / Cell);
    m_taken.assign(std::size_t(m_cols) * std::size_t(m_rows), 0);
}

bool SdlRenderDevice::Cover::Hits(const SDL_Rect& r_) const {
    if (r_.w <= 0 || r_.h <= 0) return false;
    const int c0 = r_.x / Cell, c1 = std::min(m_cols - 1, (r_.x + r_.w - 1) / Cell);
    const int r0 = r_.y / Cell, r1 = std::min(m_rows - 1, (r_.y + r_.h - 1) / Cell);
    for (int y = r0; y <= r1; ++y)
        for (int x = c0; x <= c1; ++x)
            if (m_taken[std::size_t(y) * std::size_t(m_cols) + std::size_t(x)]) return true;
    return false;
}

void SdlRenderDevice::Cover::Take(const SDL_Rect& r_) {
    if (r_.w <= 0 || r_.h <= 0) return;
    const int c0 = r_.x / Cell, c1 = std::min(m_cols - 1, (r_.x + r_.w - 1) / Cell);
    const int r0 = r_.y / Cell, r1 = std::min(m_rows - 1, (r_.y + r_.h - 1) / Cell);
    for (int y = r0; y <= r1; ++y)
        for (int x = c0; x <= c1; ++x) m_taken[std::size_t(y) * std::size_t(m_cols) + std::size_t(x)] = 1;
}

void SdlRenderDevice::collectItems() {
    m_items.clear();
    Rect clip{};
    SDL_Rect clipPixels = pixelClip(clip);
    for (const Command& c : m_commands) {
        if (c.clip) {
            clip = c.clipRect;
            clipPixels = pixelClip(clip);
            continue;
        }
        Item it;
        it.quad = c.quad;
        it.shape = shape(c.quad);
        it.clip = clip;
        it.key = itemKey(it.shape, clip);
        it.opaque = c.opaque;
        if (c.quad.texture != 0) {
            const Vec2* q = c.quad.corners;
            const bool upright = q[1].y == q[0].y && q[2].x == q[1].x && q[3].y == q[2].y && q[0].x == q[3].x;
            auto t = m_textures.find(c.quad.texture);
            it.clipExact = !upright || (t != m_textures.end() && exact(c.quad, t->second));
            it.ownCopy = upright && copiesInMemory(c.quad, clip, c.opaque, &it.cover);
            // One that was drawn the frame before too is drawn from its scaled copy, which clips
            // exactly; a new one is damaged whole anyway. Not left of or above the screen, where
            // SDL rounds a position towards zero and the copy's whole-pixel move would not hold.
            const bool inside = std::fmin(q[0].x, q[2].x) >= 0 && std::fmin(q[0].y, q[2].y) >= 0;
            if (!it.clipExact && inside && m_scaledOn && m_damageOn) {
                // Or one that was drawn a few frames ago (a face that swaps between two poses):
                // its copy, once made, serves every time it comes back.
                it.stretchKey = scaledKey(c.quad);
                const auto seen = m_stretchSeen.find(it.stretchKey);
                if (m_runs.count(it.key) || m_scaled.count(it.stretchKey) ||
                    (seen != m_stretchSeen.end() && m_frame - seen->second <= ReturnFrames))
                    it.clipExact = it.scaled = true;
            }
        }
        float x0 = c.quad.corners[0].x, x1 = x0, y0 = c.quad.corners[0].y, y1 = y0;
        for (const Vec2& p : c.quad.corners) {
            x0 = std::fmin(x0, p.x);
            x1 = std::fmax(x1, p.x);
            y0 = std::fmin(y0, p.y);
            y1 = std::fmax(y1, p.y);
        }
        x0 *= m_scaleX, x1 *= m_scaleX, y0 *= m_scaleY, y1 *= m_scaleY;
        // A pixel of margin: filtering and the rasteriser's edge rule may touch the one beyond.
        SDL_Rect box = clipPixels;
        if (std::isfinite(x0) && std::isfinite(x1) && std::isfinite(y0) && std::isfinite(y1)) {
            const float lim = 1e6f;
            const int ix0 = int(std::floor(std::clamp(x0, -lim, lim))) - 1;
            const int iy0 = int(std::floor(std::clamp(y0, -lim, lim))) - 1;
            const int ix1 = int(std::ceil(std::clamp(x1, -lim, lim))) + 1;
            const int iy1 = int(std::ceil(std::clamp(y1, -lim, lim))) + 1;
            const SDL_Rect r{ix0, iy0, ix1 - ix0, iy1 - iy0};
            if (!SDL_IntersectRect(&r, &clipPixels, &box)) box = {0, 0, 0, 0};
        }
        it.box = box;
        m_items.push_back(it);
    }
}

bool SdlRenderDevice::matchLayer() {
    if (!m_layerValid || !m_layerTexture || m_layerFrameSize != m_frameSize ||
        std::memcmp(&m_layerClear, &m_clear, sizeof m_clear) != 0)
        return false;
    m_cover.Reset(m_viewport.w, m_viewport.h);
    std::size_t j = 0;
    for (Item& it : m_items) {
        // A layer draw moves below every draw not in the layer; only one that no earlier such
        // draw overlaps may.
        it.still = j < m_layer.size() && it == m_layer[j] && !m_cover.Hits(it.box);
        if (it.still)
            ++j;
        else
            m_cover.Take(it.box);
    }
    return j == m_layer.size();
}

std::size_t SdlRenderDevice::selectRepeating(bool mark_) {
    m_cover.Reset(m_viewport.w, m_viewport.h);
    std::size_t count = 0;
    for (Item& it : m_items) {
        const auto run = m_runs.find(it.key);
        const bool still = run != m_runs.end() && run->second >= SettleFrames && !m_cover.Hits(it.box);
        if (mark_) it.still = still;
        if (still)
            ++count;
        else
            m_cover.Take(it.box);
    }
    return count;
}

bool SdlRenderDevice::buildLayer() {
    // A layer of this frame's size and clear colour only changes where draws joined or left it.
    const bool had = m_layerValid && m_layerTexture && m_damageOn &&
                     m_layerTextureSize == IntSize{m_viewport.w, m_viewport.h} &&
                     m_layerFrameSize == m_frameSize &&
                     std::memcmp(&m_layerClear, &m_clear, sizeof m_clear) == 0;
    m_layerValid = false;
    const std::size_t count = selectRepeating(true);
    if (count == 0) return false;
    ++m_layerBuilds;
    std::vector<Item> next;
    next.reserve(count);
    for (const Item& it : m_items)
        if (it.still) next.push_back(it);
    std::vector<SDL_Rect> areas;
    if (had && changes(m_layer, next, false, false, areas)) {
        // The stretched draws an area cuts come from their scaled copies, made before the target
        // is the layer (each is one).
        for (Item& it : m_items) {
            if (!it.still || !it.scaled || !m_scaledOn) continue;
            bool cut = false;
            for (const SDL_Rect& area : areas) {
                SDL_Rect in{0, 0, 0, 0};
                if (SDL_IntersectRect(&it.box, &area, &in) && (in.w != it.box.w || in.h != it.box.h))
                    cut = true;
            }
            it.scaled = cut && scaledCopy(it.quad);
        }
        SDL_SetRenderTarget(m_renderer, m_layerTexture);
        for (const SDL_Rect& area : areas) {
            SDL_RenderSetClipRect(m_renderer, &area);
            SDL_SetRenderDrawColor(m_renderer, m_clear.r, m_clear.g, m_clear.b, m_clear.a);
            SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
            SDL_RenderFillRect(m_renderer, &area);
            SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
            for (const Item& it : m_items) {
                if (!it.still) continue;
                SDL_Rect clip{0, 0, 0, 0};
                if (!SDL_IntersectRect(&it.box, &area, &clip)) continue;
                const SDL_Rect own = pixelClip(it.clip);
                if (!SDL_IntersectRect(&own, &area, &clip)) continue;
                SDL_RenderSetClipRect(m_renderer, &clip);
                drawItem(it);
            }
        }
        SDL_RenderSetClipRect(m_renderer, nullptr);
        m_layer = std::move(next);
        m_layerValid = true;
        m_layerDrawn = 0;
        for (const SDL_Rect& area : areas) m_layerDrawn += long(area.w) * long(area.h);
        // The layer's copy in memory takes those areas' new pixels, or the frame would copy in
        // the old ones; if they cannot be read it is read whole again later.
        if (m_layerPixelsValid && !readLayerAreas(areas)) {
            m_layerPixelsValid = false;
            m_layerUses = 0;
        }
        return true;
    }
    m_layerDrawn = long(m_viewport.w) * long(m_viewport.h);
    if (!m_layerTexture || m_layerTextureSize != IntSize{m_viewport.w, m_viewport.h}) {
        if (m_layerTexture) SDL_DestroyTexture(m_layerTexture);
        m_layerTexture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                           m_viewport.w, m_viewport.h);
        m_layerTextureSize = {m_viewport.w, m_viewport.h};
        if (!m_layerTexture) {
            Log::Error(std::string("cannot create the still layer, every draw is rasterised: ") +
                       SDL_GetError());
            m_stillOn = false;
            return false;
        }
        SDL_SetTextureBlendMode(m_layerTexture, SDL_BLENDMODE_NONE);
    }
    SDL_SetRenderTarget(m_renderer, m_layerTexture);
    SDL_RenderSetClipRect(m_renderer, nullptr);
    SDL_SetRenderDrawColor(m_renderer, m_clear.r, m_clear.g, m_clear.b, m_clear.a);
    SDL_RenderClear(m_renderer);
    m_layer.clear();
    Rect clip{};
    for (const Item& it : m_items) {
        if (!it.still) continue;
        if (!(it.clip == clip)) applyClip(clip = it.clip);
        rasterise(it.quad, it.opaque);
        m_layer.push_back(it);
    }
    SDL_RenderSetClipRect(m_renderer, nullptr);
    // A new layer is copied in by SDL until it has lasted a few frames (readLayer).
    m_layerPixelsValid = false;
    m_layerUses = 0;
    m_layerValid = true;
    m_layerFrameSize = m_frameSize;
    m_layerClear = m_clear;
    return true;
}

void SdlRenderDevice::readLayer() {
    // Read as the texture holds them (a plain copy of rows, no conversion), into a buffer kept from
    // one layer to the next and never cleared first: the frame's unused byte, if it has one, may
    // take the layer's alpha, which nothing reads.
    const std::size_t texels = std::size_t(m_viewport.w) * std::size_t(m_viewport.h);
    if (m_layerPixelsSize != texels) {
        m_layerPixels.reset(new (std::nothrow) std::uint32_t[texels]);
        m_layerPixelsSize = m_layerPixels ? texels : 0;
    }
    // Short of memory there is no buffer, and SDL goes on copying the layer's texture in.
    if (!m_layerPixels || SDL_SetRenderTarget(m_renderer, m_layerTexture) != 0) return;
    m_layerPixelsValid = SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                              m_layerPixels.get(), m_viewport.w * 4) == 0;
    SDL_SetRenderTarget(m_renderer, nullptr);
}

bool SdlRenderDevice::readLayerAreas(const std::vector<SDL_Rect>& areas_) {
    if (!m_layerPixels || m_layerPixelsSize != std::size_t(m_viewport.w) * std::size_t(m_viewport.h) ||
        SDL_SetRenderTarget(m_renderer, m_layerTexture) != 0)
        return false;
    const SDL_Rect whole{0, 0, m_viewport.w, m_viewport.h};
    for (const SDL_Rect& area : areas_) {
        SDL_Rect r{0, 0, 0, 0};
        if (!SDL_IntersectRect(&area, &whole, &r)) continue;
        std::uint32_t* at =
            m_layerPixels.get() + std::size_t(r.y) * std::size_t(m_viewport.w) + std::size_t(r.x);
        if (SDL_RenderReadPixels(m_renderer, &r, SDL_PIXELFORMAT_ARGB8888, at, m_viewport.w * 4) != 0)
            return false;
    }
    return true;
}

bool SdlRenderDevice::damage(std::vector<SDL_Rect>& out_, bool layer_) {
    out_.clear();
    if (!m_damageOn || m_prevItems.empty() || m_frameSize != m_lastFrameSize ||
        std::memcmp(&m_clear, &m_lastClear, sizeof m_clear) != 0)
        return false;
    return changes(m_prevItems, m_items, layer_, m_memory && !m_offscreen && m_ownCopies, out_);
}

bool SdlRenderDevice::changes(const std::vector<Item>& was_, const std::vector<Item>& is_, bool skipStill_,
                              bool memory_, std::vector<SDL_Rect>& out_) const {
    out_.clear();
    // Draws match by content; one that appeared or went damages its box. The draws both frames
    // share must keep their order, or overlaps between them could now stack the other way.
    std::unordered_map<std::uint64_t, int> before, now;
    for (const Item& it : was_) ++before[it.key];
    for (const Item& it : is_) ++now[it.key];
    std::vector<std::uint64_t> keptNow, keptBefore;
    std::vector<std::size_t> keptNowAt, keptBeforeAt;
    // Each box with where its draw stood: in this frame (true) or the last, at which place.
    struct Box {
        SDL_Rect r;
        bool now;
        std::size_t at;
    };
    std::vector<Box> boxes;
    {
        auto left = before;
        for (std::size_t i = 0; i < is_.size(); ++i) {
            const std::uint64_t k = is_[i].key;
            if (int& n = left[k]; n > 0) {
                --n;
                keptNow.push_back(k);
                keptNowAt.push_back(i);
            } else {
                boxes.push_back({is_[i].box, true, i});
            }
        }
    }
    for (std::size_t i = 0; i < was_.size(); ++i) {
        const std::uint64_t k = was_[i].key;
        if (int& n = now[k]; n > 0) {
            --n;
            keptBefore.push_back(k);
            keptBeforeAt.push_back(i);
        } else {
            boxes.push_back({was_[i].box, false, i});
        }
    }
    if (keptNow != keptBefore) return false;
    // A draw that stayed and hides what lies under it (a dialog's opaque panel) hides there, in
    // both frames, whatever came and went below it: those boxes lose that part.
    std::vector<SDL_Rect> pieces;
    for (std::size_t k = 0; memory_ && k < keptNowAt.size(); ++k) {
        const SDL_Rect& cover = is_[keptNowAt[k]].cover;
        if (cover.w <= 0 || cover.h <= 0) continue;
        std::vector<Box> next;
        for (const Box& b : boxes) {
            SDL_Rect in{0, 0, 0, 0};
            const bool below = b.now ? b.at < keptNowAt[k] : b.at < keptBeforeAt[k];
            if (!below || !SDL_IntersectRect(&b.r, &cover, &in)) {
                next.push_back(b);
                continue;
            }
            // What is left of the box round the hidden part: above, below, left, right.
            const SDL_Rect parts[4] = {{b.r.x, b.r.y, b.r.w, in.y - b.r.y},
                                       {b.r.x, in.y + in.h, b.r.w, b.r.y + b.r.h - in.y - in.h},
                                       {b.r.x, in.y, in.x - b.r.x, in.h},
                                       {in.x + in.w, in.y, b.r.x + b.r.w - in.x - in.w, in.h}};
            for (const SDL_Rect& p : parts)
                if (p.w > 0 && p.h > 0) next.push_back({p, b.now, b.at});
        }
        boxes.swap(next);
    }
    // A few rectangles: two that overlap or nearly touch become their union. They never overlap:
    // each is drawn over in turn, so a stretched draw wholly inside one would be drawn again, cut,
    // by another that overlaps it (and the cut one samples its texels differently).
    auto add = [&out_](const SDL_Rect& b_) {
        if (b_.w <= 0 || b_.h <= 0) return;
        std::vector<SDL_Rect> pending{b_};
        while (!pending.empty()) {
            SDL_Rect r = pending.back();
            pending.pop_back();
            for (bool merged = true; merged;) {
                merged = false;
                for (std::size_t i = 0; i < out_.size(); ++i) {
                    SDL_Rect u{0, 0, 0, 0};
                    SDL_UnionRect(&out_[i], &r, &u);
                    const long area = long(u.w) * u.h, parts = long(r.w) * r.h + long(out_[i].w) * out_[i].h;
                    if (SDL_HasIntersection(&out_[i], &r) || area <= parts + parts / 4) {
                        r = u;
                        out_.erase(out_.begin() + long(i));
                        merged = true;
                        break;
                    }
                }
            }
            out_.push_back(r);
            if (out_.size() <= MaxDamageRects) continue;
            // Too many: the two whose union adds the fewest pixels become one (which may now
            // meet others), instead of the whole spread of them growing into one box.
            std::size_t bi = 0, bj = 1;
            long best = -1;
            for (std::size_t i = 0; i < out_.size(); ++i)
                for (std::size_t j = i + 1; j < out_.size(); ++j) {
                    SDL_Rect u{0, 0, 0, 0};
                    SDL_UnionRect(&out_[i], &out_[j], &u);
                    const long extra =
                        long(u.w) * u.h - long(out_[i].w) * out_[i].h - long(out_[j].w) * out_[j].h;
                    if (best < 0 || extra < best) best = extra, bi = i, bj = j;
                }
            SDL_Rect u{0, 0, 0, 0};
            SDL_UnionRect(&out_[bi], &out_[bj], &u);
            out_.erase(out_.begin() + long(bj));
            out_.erase(out_.begin() + long(bi));
            pending.push_back(u);
        }
    };
    for (const Box& b : boxes) add(b.r);
    // A draw that may not be clipped and reaches into the damage takes its whole box along.
    for (bool grown = true; grown;) {
        grown = false;
        for (const Item& it : is_) {
            if (it.clipExact || (memory_ && it.ownCopy) || (skipStill_ && it.still) || it.box.w <= 0 ||
                it.box.h <= 0)
                continue;
            bool touches = false, inside = false;
            for (const SDL_Rect& r : out_) {
                SDL_Rect in{0, 0, 0, 0};
                if (!SDL_IntersectRect(&it.box, &r, &in)) continue;
                touches = true;
                inside = inside || (in.w == it.box.w && in.h == it.box.h);
            }
            if (touches && !inside) {
                add(it.box);
                grown = true;
            }
            if (grown) break;
        }
    }
    const SDL_Rect whole{0, 0, m_viewport.w, m_viewport.h};
    long area = 0;
    for (SDL_Rect& r : out_) {
        if (!SDL_IntersectRect(&r, &whole, &r)) r = {0, 0, 0, 0};
        area += long(r.w) * r.h;
    }
    out_.erase(
        std::remove_if(out_.begin(), out_.end(), [](const SDL_Rect& r_) { return r_.w <= 0 || r_.h <= 0; }),
        out_.end());
    // Most of the screen: one full draw costs less than clipping to the pieces.
    return area * 10 < long(whole.w) * whole.h * 7;
}

void SdlRenderDevice::copyLayer(const SDL_Rect& area_) {
    int pitch = 0;
    std::uint32_t* base =
        m_layerPixelsValid && m_layerPixelsSize == std::size_t(m_viewport.w) * std::size_t(m_viewport.h)
            ? bandTarget(&pitch)
            : nullptr;
    if (!base) {
        m_bands.Draw();
        SDL_RenderCopy(m_renderer, m_layerTexture, &area_, &area_);
        return;
    }
    const SDL_Rect whole{0, 0, m_viewport.w, m_viewport.h};
    SDL_Rect r{0, 0, 0, 0};
    if (!SDL_IntersectRect(&area_, &whole, &r)) return;
    m_bands.Rows(base + std::ptrdiff_t(r.y + m_viewport.y) * pitch + m_viewport.x + r.x, pitch,
                 m_layerPixels.get() + std::size_t(r.y) * std::size_t(m_viewport.w) + std::size_t(r.x),
                 m_viewport.w, r.y + m_viewport.y, r.w, r.h);
}

void SdlRenderDevice::compose(SDL_Texture* target_) {
    m_stillDrawn = 0;
    if (!m_stillOn) {
        SDL_SetRenderTarget(m_renderer, target_);
        SDL_RenderSetClipRect(m_renderer, nullptr);
        clearTarget();
        for (const Command& c : m_commands) {
            if (c.clip)
                applyClip(c.clipRect);
            else
                rasterise(c.quad, c.opaque);
        }
        m_bands.Draw();
        SDL_RenderSetClipRect(m_renderer, nullptr);
        if (target_) SDL_SetRenderTarget(m_renderer, nullptr);
        m_prevItems.clear();
        m_damage.assign(1, SDL_Rect{0, 0, m_viewport.w, m_viewport.h});
        return;
    }
    collectItems();
    // A layer that still fits is made anew when more draws now repeat than it holds (the pile
    // came to rest over the background the layer was made of).
    const bool matched = matchLayer() && selectRepeating(false) <= m_layer.size();
    const bool layer = matched || buildLayer();
    // Reading the layer costs about a whole frame's copy, and each frame after saves most of the
    // damage's: worth it for a layer that has lasted a few frames, not one made anew every few.
    if (matched && m_memory && !m_layerPixelsValid && ++m_layerUses == LayerReadAfter) readLayer();
    // Outside the damage the target keeps the last frame, whose draws there were the same; inside
    // it the layer (new or not) holds exactly this frame's still draws.
    const bool partial = !m_redrawNeeded && damage(m_damage, layer);
    if (!partial) m_damage.assign(1, SDL_Rect{0, 0, m_viewport.w, m_viewport.h});
    // The scaled copies the damage needs, made before the target is chosen (each is one). One
    // wholly inside the damage is drawn from its copy too: SDL blends a stretched picture by
    // stretching it into a surface of its own first, every draw, where the copy is stretched once.
    if (partial)
        for (Item& it : m_items) {
            // One the device copies itself clips exactly as it is.
            if (it.ownCopy && m_memory) it.scaled = false;
            if (!it.scaled || (layer && it.still) || !m_scaledOn) continue;
            bool touched = false;
            for (const SDL_Rect& area : m_damage) touched = touched || SDL_HasIntersection(&it.box, &area);
            it.scaled = touched && scaledCopy(it.quad);
        }
    SDL_SetRenderTarget(m_renderer, target_);
    if (!target_) SDL_RenderSetViewport(m_renderer, &m_viewport);
    SDL_RenderSetClipRect(m_renderer, nullptr);
    if (matched)
        for (const Item& it : m_items) m_stillDrawn += it.still ? 1 : 0;
    m_damagedPixels = 0;
    for (const SDL_Rect& area : m_damage) {
        m_damagedPixels += long(area.w) * long(area.h);
        SDL_RenderSetClipRect(m_renderer, &area);
        if (layer) {
            copyLayer(area);
        } else if (!partial) {
            clearTarget();
        } else {
            SDL_SetRenderDrawColor(m_renderer, m_clear.r, m_clear.g, m_clear.b, m_clear.a);
            SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
            m_bands.Draw();
            SDL_RenderFillRect(m_renderer, &area);
            SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
        }
        for (const Item& it : m_items) {
            if (layer && it.still) continue;
            SDL_Rect clip{0, 0, 0, 0};
            if (!SDL_IntersectRect(&it.box, &area, &clip)) continue;
            const SDL_Rect own = pixelClip(it.clip);
            if (!SDL_IntersectRect(&own, &area, &clip)) continue;
            SDL_RenderSetClipRect(m_renderer, &clip);
            m_sampleClip = &own;
            if (partial)
                drawItem(it);
            else
                rasterise(it.quad, it.opaque);
            m_sampleClip = nullptr;
        }
    }
    m_bands.Draw();
    SDL_RenderSetClipRect(m_renderer, nullptr);
    if (target_) SDL_SetRenderTarget(m_renderer, nullptr);
    m_redrawNeeded = false;
    m_prevItems = m_items;
    std::unordered_map<std::uint64_t, int> runs;
    runs.reserve(m_items.size());
    for (const Item& it : m_items) {
        const std::uint64_t k = it.key;
        if (runs.count(k)) continue;
        const auto before = m_runs.find(k);
        runs[k] = before == m_runs.end() ? 1 : std::min(before->second + 1, SettleFrames);
    }
    m_runs.swap(runs);
    for (const Item& it : m_items)
        if (it.stretchKey != 0) m_stretchSeen[it.stretchKey] = m_frame;
    for (auto it = m_stretchSeen.begin(); it != m_stretchSeen.end();)
        it = m_frame - it->second > ReturnFrames ? m_stretchSeen.erase(it) : std::next(it);
    for (auto it = m_sampleSeen.begin(); it != m_sampleSeen.end();)
        it = m_frame - it->second > ReturnFrames ? m_sampleSeen.erase(it) : std::next(it);
    for (auto it = m_sampled.begin(); it != m_sampled.end();) {
        if (m_frame - it->second.lastUsed <= TextKeepFrames) {
            ++it;
            continue;
        }
        m_sampledTexels -= long(it->second.pixels.size());
        it = m_sampled.erase(it);
    }
    for (auto it = m_scaled.begin(); it != m_scaled.end();) {
        if (m_frame - it->second.lastUsed <= TextKeepFrames) {
            ++it;
            continue;
        }
        SDL_DestroyTexture(it->second.texture);
        it = m_scaled.erase(it);
    }
}

void SdlRenderDevice::evictText() {
    for (auto it = m_textIds.begin(); it != m_textIds.end();) {
        auto t = m_textures.find(it->second);
        if (t != m_textures.end() && m_frame - t->second.lastUsed <= TextKeepFrames) {
            ++it;
            continue;
        }
        if (t != m_textures.end()) {
            m_bands.Draw();  // a listed draw may read its texels
            if (t->second.texture) SDL_DestroyTexture(t->second.texture);
            m_textures.erase(t);
        }
        it = m_textIds.erase(it);
    }
}

bool SdlRenderDevice::Command::operator==(const Command& o_) const {
    if (clip != o_.clip) return false;
    if (clip) return clipRect == o_.clipRect;
    return std::equal(std::begin(quad.corners), std::end(quad.corners), std::begin(o_.quad.corners)) &&
           quad.src == o_.quad.src && quad.texture == o_.quad.texture && quad.color == o_.quad.color &&
           opaque == o_.opaque;
}

void SdlRenderDevice::EndFrame() {
    if (m_inFrame && m_buffered) {
        // A game at rest draws the same quads frame after frame; rasterising them again would
        // cost a software renderer most of a core for the same picture.
        const bool same = m_hasFrame && !m_redrawNeeded && m_frameSize == m_lastFrameSize &&
                          std::memcmp(&m_clear, &m_lastClear, sizeof m_clear) == 0 &&
                          m_commands == m_lastCommands;
        m_frameChanged = !same;
        if (same) {
            m_stillDrawn = std::size_t(std::count_if(m_commands.begin(), m_commands.end(),
                                                     [](const Command& c_) { return !c_.clip; }));
            // The very draws of the last frame were drawn once more.
            for (auto& run : m_runs) run.second = std::min(run.second + 1, SettleFrames);
            m_damage.clear();
            m_damagedPixels = 0;
        } else {
            compose(m_offscreen ? m_frameTexture : nullptr);
            m_commands.swap(m_lastCommands);
            m_lastFrameSize = m_frameSize;
            m_lastClear = m_clear;
            m_redrawNeeded = false;
        }
        SDL_RenderSetClipRect(m_renderer, nullptr);
        m_hasFrame = true;
    } else if (m_inFrame) {
        SDL_RenderSetClipRect(m_renderer, nullptr);
        m_hasFrame = true;
        m_frameChanged = true;
    }
    m_bands.EndFrame(long(m_viewport.w) * long(m_viewport.h));
    m_inFrame = false;
    m_buffered = false;
    m_spanDraws = m_spanDrawsNow;
    m_spanDrawsNow = 0;
    m_copyDraws = m_copyDrawsNow;
    m_copyDrawsNow = 0;
    evictText();
}

bool SdlRenderDevice::SavePng(const std::string& file_, std::string* error_) {
    auto refuse = [&](const std::string& why_) {
        if (error_)
            *error_ = why_;
        else
            Log::Error(why_);
    };
    if (!m_hasFrame) {
        refuse("no finished frame to save as " + file_);
        return false;
    }
    if (m_offscreen && m_frameTexture)
        SDL_SetRenderTarget(m_renderer, m_frameTexture);
    else
        SDL_RenderSetViewport(m_renderer, &m_viewport);
    SDL_Rect area{0, 0, 0, 0};
    SDL_RenderGetViewport(m_renderer, &area);
    bool ok = false;
    m_saveError = 0;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, area.w, area.h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (s && SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0) {
        std::vector<unsigned char> png;
        std::string why;
        SDL_RWops* rw = memoryWriter(&png);
        if (!rw || IMG_SavePNG_RW(s, rw, 1) != 0) {
            why = IMG_GetError();
        } else {
            ok = writeFile(file_, png, m_saveError);
            if (!ok) why = std::strerror(m_saveError);
        }
        if (!ok) refuse("cannot write " + file_ + ": " + why);
    } else {
        refuse("cannot read the frame back for " + file_ + ": " + SDL_GetError());
    }
    if (s) SDL_FreeSurface(s);
    if (m_offscreen) SDL_SetRenderTarget(m_renderer, nullptr);
    return ok;
}

}  // namespace mirabelto

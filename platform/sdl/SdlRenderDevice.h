// RenderDevice over an SDL_Renderer: quads through SDL_RenderGeometry with alpha blending (none
// for an opaque image drawn at full alpha), PNG textures through SDL2_image as 32-bit ARGB, text
// through SDL2_ttf. One instance per renderer; SdlWindow makes it, for a real window and for the
// headless software surface alike.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/render/RenderDevice.h"
#include "platform/sdl/Bands.h"
#include "platform/sdl/CopyRaster.h"
#include "platform/sdl/SpanRaster.h"
#include "platform/sdl/WorkPool.h"

namespace mirabelto {

class SdlRenderDevice final : public RenderDevice {
  public:
    // Text textures that go this many frames without being asked for or drawn are freed.
    static constexpr long TextKeepFrames = 120;

    // `renderer_` is borrowed and must outlive the device; SDL2_ttf must be started (SdlLibrary).
    explicit SdlRenderDevice(SDL_Renderer* renderer_);
    ~SdlRenderDevice() override;
    SdlRenderDevice(const SdlRenderDevice&) = delete;
    SdlRenderDevice& operator=(const SdlRenderDevice&) = delete;

    // Where frames land, in pixels of the renderer's output. Direct: drawn into `viewport_` of the
    // output itself (the headless surface). Offscreen: drawn into a texture of the viewport's size,
    // which the window copies into the viewport when it presents; the finished frame then stays
    // readable for SavePng after it was shown. Call between frames.
    void SetOutput(SDL_Rect viewport_, bool offscreen_);
    // Where the renderer's output lives in memory while no target texture is set (the headless
    // surface, a window's surface), asked for at the start of every frame drawn straight into it.
    // On SDL's software renderer the device then writes into the frame's own pixels: the span
    // rasteriser draws there (nothing read back or copied back), the still layer is kept as plain
    // pixels too and copied in by rows, and plain fills are the device's own. A surface that is not
    // the one of the last frame (a window's surface made anew) has lost its pixels and the frame is
    // drawn in full. Unset, or a surface of another layout than ARGB8888 or XRGB8888: all through
    // SDL, as before.
    void SetFrameMemory(std::function<SDL_Surface*()> memory_);
    // Whether the last frame begun was drawn straight into memory.
    bool DrawsIntoMemory() const { return m_memory != nullptr; }
    // The device's own fills of plain rectangles into memory (on unless switched off; SDL fills
    // them otherwise, with the same pixels).
    void SetOwnFills(bool on_) { m_ownFills = on_; }
    // The device's own copies of upright pictures into memory (on unless switched off): SDL's
    // very bytes (CopyRaster.h), one to one or stretched, and drawn in part they sample as drawn
    // whole, so a stretched picture a damaged rectangle cuts no longer redraws all of itself. A
    // stretched picture drawn again within a few frames keeps its stretched texels in memory.
    // Off, mirrored, or a picture that cannot be read: SDL copies it.
    void SetOwnCopies(bool on_) { m_ownCopies = on_; }
    // How many draws of the last finished frame the device copied itself.
    long OwnCopyCount() const { return m_copyDraws; }
    // How many stretches keep their stretched texels in memory for the device's own copies.
    std::size_t KeptStretchCount() const { return m_sampled.size(); }
    long KeptStretchTexels() const { return m_sampledTexels; }
    // The finished frame in offscreen mode (nullptr otherwise or before the first frame).
    SDL_Texture* FrameTexture() const { return m_frameTexture; }
    // Whether the last finished frame differs from the one before. A frame of the very same quads,
    // clips, size and clear colour is not rasterised again and reads false (offscreen, or direct
    // with the still layer, whose target keeps the last frame); direct output drawn at once always
    // draws and reads true.
    bool FrameChanged() const { return m_frameChanged; }

    // The still layer (on unless switched off; needs target textures): draws that repeat frame
    // after frame (a background, a pile at rest) are rasterised once into a layer texture of the
    // frame's size, together with the clear colour. A later frame that draws every one of them
    // again, in the same order and with no other draw before it overlapping it, copies the layer
    // and rasterises only the other draws on top; the picture is the one the draws alone would
    // give. A frame that misses any of them makes a new layer of its draws that settled (drawn
    // unchanged for the last SettleFrames frames, half a second), as does a frame that has more
    // settled draws than the layer holds; a layer of the same size and clear colour is made anew
    // only inside the boxes of the draws that joined or left it. A figure that holds still for a
    // moment between moves (the round's line, stepping every quarter second) never joins, so the
    // layer is not made anew on each such move.
    void SetStillLayer(bool on_);
    static constexpr int SettleFrames = 30;
    // How many draws of the last finished frame were not rasterised anew (from the still layer,
    // or all of them when an offscreen frame repeats the last).
    std::size_t StillDrawCount() const { return m_stillDrawn; }
    // How many times the still layer was made (each time every draw it holds is rasterised).
    long LayerBuildCount() const { return m_layerBuilds; }
    // The pixels the last making of the still layer rasterised: the whole frame, or only where
    // draws joined or left a layer that was already there.
    long LayerPixels() const { return m_layerDrawn; }
    // Whether the still layer is copied in from its pixels in memory (read once it has lasted).
    bool LayerInMemory() const { return m_layerPixelsValid; }

    // The font file for text of one style (or, without a style, of both); an empty name means
    // there is no font (text draws nothing). Without this call the font is searched for
    // (FontLocator) on the first text request of that style.
    void SetFontFile(const std::string& file_);
    void SetFontFile(FontStyle style_, const std::string& file_);
    // The file that draws that style, searched for now if it has not been yet; empty: none.
    const std::string& FontFile(FontStyle style_);

    // When to decode images. AtLoad: LoadTexture decodes at once, so the scene that loads a
    // picture pays for it, not its first frame. WhenDrawn (headless, where most frames are never
    // drawn): LoadTexture reads only the PNG header, and an image is decoded when first drawn.
    // Ahead (a window): LoadTexture reads the header and hands the decoding to `threads_` threads
    // of the device, in the order the pictures were asked for, while the scenes go on loading; the
    // first draw of a picture takes it when done, waits for it when a thread has it in hand, or
    // decodes it itself when no thread has begun it (and every one itself with no thread to be
    // had). After WhenDrawn or Ahead, a file whose header reads but whose data does not is logged
    // on its first draw and draws nothing. Set before the first LoadTexture.
    enum class Decoding { AtLoad, WhenDrawn, Ahead };
    void SetDecoding(Decoding decoding_, int threads_ = AheadThreads());
    // A few threads, leaving a core to the game's own: at most 4, at least 1.
    static int AheadThreads();
    // Before any device (while SDL's video starts): the pictures the first screen is expected to
    // draw begin decoding on `threads_` threads at once, the largest first, and the next device set
    // to decode Ahead takes the threads and their work over. A file whose header does not read, or
    // claims too large a picture, is left for LoadTexture to report.
    static void DecodeEarly(const std::vector<std::string>& files_, int threads_ = AheadThreads());
    // Drops what DecodeEarly began that no LoadTexture has asked for since (once the first screen
    // is shown, the rest of the list was stale).
    void ForgetUnasked();
    // The image files decoded so far, in the order their first draws needed them.
    const std::vector<std::string>& DecodedFiles() const { return m_decodedFiles; }
    // How many threads decode ahead (0 unless Ahead, or when none could be started).
    std::size_t DecodingThreadCount() const;
    // Pieces (on unless switched off). Every picture with transparency is mapped at decode in
    // tiles of TrimTile texels: clear, opaque or mixed. A quad that copies it one to one onto whole
    // pixels draws only the part of its source that holds a tile that is not clear (its clear
    // border trimmed, as an atlas packer would, with the placement kept). A large picture with big
    // clear or opaque stretches is also cut into rectangles of what shows, and such a quad of it
    // draws those alone, the opaque ones without blending: a full-screen frame clear in the middle
    // then costs its edges, and each piece may join the still layer on its own. Stretched or
    // turned quads draw whole, since their pieces would sample a little differently.
    void SetPieces(bool on_) { m_piecesOn = on_; }
    // Damage (on unless switched off): a frame is rasterised only inside the rectangles where it
    // differs from the frame before (the boxes of the draws that appeared, went or changed,
    // merged into a few), over what the target still holds; a figure that only sways redraws its
    // own bounds. A frame whose draws changed order, size or clear colour, a new still layer, or a
    // target that may have lost its pixels, draws in full.
    void SetDamage(bool on_) { m_damageOn = on_; }
    // At most this many damaged rectangles a frame; past that the two nearest become one.
    static constexpr std::size_t MaxDamageRects = 8;
    // Spans (on unless switched off; only on SDL's software renderer): a turned textured quad is
    // drawn by the span rasteriser (SpanRaster.h) over the pixels read back from the target and
    // copied back, instead of through SDL's triangle filler; the pixels are the same, the cost a
    // fraction. Off, or where a picture cannot be read, SDL draws it.
    void SetSpans(bool on_) { m_spansOn = on_ && m_software; }
    // How many draws of the last finished frame went through the span rasteriser.
    long SpanDrawCount() const { return m_spanDraws; }
    // Threads drawing the device's own draws into a memory frame (turned pictures, plain fills,
    // the layer's rows), each over bands of rows (Bands.h); from the cores unless set. 1: the
    // frame's thread alone, 0: each draw at once. Runs of fewer than `minPixels_` pixels, and the
    // frames after one whose draws took no more than `aloneNsPerPixel_` nanoseconds a pixel of
    // the frame, are drawn by the frame's thread alone (BandRun::SetThreads).
    void SetBands(int threads_, long minPixels_ = BandRun::MinPixels,
                  double aloneNsPerPixel_ = BandRun::AloneNsPerPixel) {
        m_bands.SetThreads(threads_, minPixels_, aloneNsPerPixel_);
    }
    // The wall time the last frame's own draws into memory took (ns), and whether on bands.
    long BandFrameNs() const { return m_bands.LastFrameNs(); }
    bool BandFrameBanded() const { return m_bands.LastFrameBanded(); }
    int BandThreads() const { return m_bands.Threads(); }
    // Runs drawn by several threads, since the device began.
    long BandedRuns() const { return m_bands.BandedRuns(); }
    // The pixels the last finished frame rasterised anew (its damage, or the whole frame).
    long DamagedPixels() const { return m_damagedPixels; }
    // Where, in viewport pixels, the last rasterised frame differs from the one rasterised before
    // it: a few rectangles that do not overlap, or the whole viewport. A window that showed that
    // frame before needs to show only these again.
    const std::vector<SDL_Rect>& FrameDamage() const { return m_damage; }
    // How many decoded pictures are cut into pieces.
    std::size_t CutTextureCount() const {
        return std::size_t(std::count_if(m_textures.begin(), m_textures.end(),
                                         [](const auto& t_) { return !t_.second.pieces.empty(); }));
    }
    std::size_t CachedTextCount() const { return m_textIds.size(); }
    // How many pictures (and texts) have an SDL texture made.
    std::size_t SdlTextureCount() const {
        return std::size_t(std::count_if(m_textures.begin(), m_textures.end(),
                                         [](const auto& t_) { return t_.second.texture != nullptr; }));
    }
    // Tests: SDL's textures cannot be made while set (as when memory runs short).
    static void FailTexturesForTests(bool fail_);
    // How many text textures were rasterised, and how many times a font was opened at a size,
    // since the device was made.
    long TextRenderCount() const { return m_textRenders; }
    long FontOpenCount() const { return m_fontOpens; }
    // How many scaled copies of stretched pictures are kept, and their texels.
    std::size_t ScaledCopyCount() const { return m_scaled.size(); }
    long ScaledCopyTexels() const {
        long n = 0;
        for (const auto& [key, copy] : m_scaled) n += long(copy.w) * copy.h;
        return n;
    }
    // Text sizes with a font open, over both faces; past MaxOpenFonts sizes of one face the least
    // recently used of them is closed.
    static constexpr std::size_t MaxOpenFonts = 6;
    std::size_t OpenFontCount() const;

    // BeginFrame's size is the engine's frame in pixels; when it differs from the viewport the
    // frame is stretched to fill it. A quad whose src has no area shows the whole texture; a quad
    // naming an unknown or freed texture draws nothing. Empty text gives 0 and a zero size; an id
    // from TextTexture stays valid while it is asked for or drawn at least every TextKeepFrames
    // frames. SavePng reads the frame finished by the last EndFrame.
    void BeginFrame(IntSize size_, Color clear_) override;
    TextureId LoadTexture(const std::string& file_) override;
    IntSize TextureSize(TextureId texture_) const override;
    TextureId TextTexture(const std::string& utf8_, int pixelSize_, int wrapWidth_, TextAlign align_,
                          IntSize* size_, FontStyle style_ = FontStyle::Regular) override;
    void Draw(const Quad& quad_) override;
    void SetClip(const Rect& clip_) override;
    void EndFrame() override;
    // Written as the save is (a temporary file, synced, renamed over the file); a device or a FIFO
    // at `file_` is written in place instead, and a folder there is refused.
    bool SavePng(const std::string& file_, std::string* error_ = nullptr) override;
    int SavePngError() const override { return m_saveError; }

    static constexpr int TrimTile = 8;
    // Pieces are cut on tiles of PieceTile texels, from pictures of at least PieceMinTexels, at
    // most MaxPieces a picture, and drawn for quads of at least PieceMinPixels on screen: below
    // that a draw a piece costs more than the pixels it saves.
    static constexpr int PieceTile = 32;
    static constexpr int PieceMinTexels = 256 * 256;
    static constexpr std::size_t MaxPieces = 24;
    static constexpr float PieceMinPixels = 160 * 160;

  private:
    // A rectangle of a picture, in texels; opaque when every texel in it has full alpha.
    struct Piece {
        SDL_Rect src{0, 0, 0, 0};
        bool opaque = false;
    };
    struct FreeSurface {
        void operator()(SDL_Surface* s_) const { SDL_FreeSurface(s_); }
    };
    struct Texture {
        // SDL's texture; on the software renderer made only when SDL itself draws the picture (or,
        // from the second frame on, one a frame), since the device reads `texels` for its own draws.
        SDL_Texture* texture = nullptr;
        // The decoded picture (32-bit ARGB), until SDL's texture is made from it.
        std::unique_ptr<SDL_Surface, FreeSurface> texels;
        bool textureFailed = false;  // SDL's texture could not be made (said once)
        std::string file;            // for that line
        IntSize size;
        long lastUsed = 0;
        std::string textKey;  // empty for textures loaded from files
        bool opaque = false;  // every texel has full alpha: drawn as a plain copy when untinted
        std::string pending;  // the image file, until it is decoded on its first draw
        SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
        std::vector<Piece> pieces;  // empty: the picture draws whole
        // TrimTile tiles, row by row: 0 clear, 1 opaque, 2 mixed; empty for an opaque picture.
        std::vector<unsigned char> tiles;
        int tileCols = 0, tileRows = 0;
        // Per texel row, the first and last column whose alpha is not 0; empty for an opaque picture.
        std::vector<std::int32_t> rowFirst, rowLast;
        // The same over blocks of rows (SpanRaster.h), made on the first turned draw.
        std::vector<std::int32_t> blockFirst, blockLast;
        bool lockable = false;  // its texels can be read: `texels`, or an ARGB8888 streaming texture
    };

    // A picture decoded on any thread, before it becomes a texture on the device's own.
    struct Decoded {
        std::unique_ptr<SDL_Surface, FreeSurface> argb;  // null when it failed
        bool opaque = false;
        Texture shape;      // its tiles and pieces
        std::string error;  // the log line of a failure
    };
    static Decoded decodeFile(const std::string& file_);
    // The decoded picture into the texture `id_` (0: a new id); 0 with one log line when it failed.
    TextureId adopt(const std::string& file_, Decoded decoded_, TextureId id_);
    // DecodeEarly's threads until a device takes them, with the files they were given.
    struct Early {
        std::unique_ptr<WorkPool<Decoded>> pool;
        std::unordered_set<std::string> files;
    };
    static Early& early();

    // A draw or a clip of an offscreen frame, kept until EndFrame.
    struct Command {
        bool clip = false;
        Quad quad;
        Rect clipRect;
        bool opaque = false;  // a piece whose texels all have full alpha
        bool operator==(const Command& o_) const;
    };

    // A draw of the frame with the clip it falls under and the pixels it may touch.
    struct Item {
        Quad quad;
        Rect clip;
        SDL_Rect box{0, 0, 0, 0};
        bool still = false;
        bool opaque = false;
        // Whether clipping it to part of its box gives there the very pixels of it drawn whole: a
        // stretched upright picture is copied by a scaled blit that samples from where the clip
        // begins, so it is redrawn whole unless it is drawn from its scaled copy.
        bool clipExact = true;
        bool scaled = false;   // drawn from its scaled copy where the damage cuts it
        bool ownCopy = false;  // an upright picture the device copies into memory itself
        // Where an own copy hides what lies under it, in viewport pixels (empty: nowhere known).
        SDL_Rect cover{0, 0, 0, 0};
        // What decides its pixels (shape()), and a hash of that and the clip: two draws of the
        // same key give the same picture, so one that moved by less than that is no change.
        Quad shape;
        std::uint64_t key = 0;
        std::uint64_t stretchKey = 0;  // a stretched upright draw's scaledKey, else 0
        bool operator==(const Item& o_) const;
    };
    // The quad as far as the pixels it gives go: a turned one on the software renderer with its
    // corners truncated to whole pixels, as SDL and the span rasteriser place it; else the quad.
    Quad shape(const Quad& quad_) const;
    // Which output pixels draws already took, in coarse cells: a draw over a taken cell may
    // not move below the draws that took it.
    class Cover {
      public:
        void Reset(int w_, int h_);
        bool Hits(const SDL_Rect& r_) const;
        void Take(const SDL_Rect& r_);

      private:
        static constexpr int Cell = 16;
        int m_cols = 0, m_rows = 0;
        std::vector<unsigned char> m_taken;
    };

    // `shift_`: pixels taken off every corner (drawing into a copy whose origin sits there);
    // `plain_`: copied with no blending and no tint, texels as they are.
    void rasterise(const Quad& quad_, bool opaque_ = false, SDL_FPoint shift_ = {0, 0}, bool plain_ = false);
    // A stretched upright draw that repeats is drawn from a copy of it scaled once (a texture of
    // its box, clear round the picture) by a one-to-one blend, which may be clipped to any part
    // of it and gives there its very pixels: SDL's scaled blit, clipped, samples from where the
    // clip begins instead. Made on first use, freed when unused for TextKeepFrames frames.
    struct Scaled {
        SDL_Texture* texture = nullptr;
        int x = 0, y = 0, w = 0, h = 0;  // where the copy's origin sits, in viewport pixels
        long lastUsed = 0;
    };
    Scaled* scaledCopy(const Quad& quad_);
    // What names a quad's scaled copy: the quad moved by whole pixels to its box's corner (`at_`;
    // `far_`: the box's far corner), untinted.
    std::uint64_t scaledKey(const Quad& quad_, SDL_FPoint* at_ = nullptr, SDL_FPoint* far_ = nullptr) const;
    // A stretched draw that comes back within this many frames is drawn from a scaled copy.
    static constexpr long ReturnFrames = 8;
    std::unordered_map<std::uint64_t, long> m_stretchSeen;  // stretched draws by scaledKey: last frame drawn
    // Draws a turned textured quad through the span rasteriser; false when it cannot (SDL then
    // draws it).
    // A turned textured quad on the software renderer, cut in four while it is too large for SDL's
    // filler, each piece by the spans or SDL.
    void turnedPieces(Texture* texture_, SDL_Texture* tex_, const SDL_FPoint (&p_)[4],
                      const SDL_FPoint (&uv_)[4], SDL_Color c_, int depth_);
    void fillTriangles(SDL_Texture* tex_, const SDL_FPoint (&p_)[4], const SDL_FPoint (&uv_)[4],
                       SDL_Color c_);
    bool drawSpans(Texture& texture_, const SDL_FPoint (&p_)[4], const SDL_FPoint (&uv_)[4], SDL_Color c_,
                   bool blend_);
    // Makes the texture's row blocks for the spans, once (nothing for a picture without rows).
    static void summariseRows(Texture& texture_);
    void spanInto(const SpanPixels& into_, const Texture& texture_, const void* texels_, int texelPitch_,
                  const SDL_FPoint (&p_)[4], const SDL_FPoint (&uv_)[4], SDL_Color c_, bool blend_,
                  const SDL_Rect& view_, bool listed_);
    // The still layer into `area_` (viewport pixels) of the current target: rows of plain memory
    // into a memory frame, SDL's copy otherwise.
    void copyLayer(const SDL_Rect& area_);
    void drawItem(const Item& it_);
    // A draw as the frame keeps it: buffered, or rasterised at once.
    void emit(const Quad& quad_, bool opaque_);
    // Draws an upright quad of a cut picture as its pieces; false when the quad is not upright.
    bool drawPieces(const Quad& quad_, const Texture& texture_);
    // Decodes a picture whose decoding waited for its first draw; false when it cannot be.
    bool decodePending(TextureId id_);
    // The tiles and pieces of a 32-bit ARGB picture.
    static void cut(const SDL_Surface* surface_, Texture& into_);
    // Whether the quad copies its texels one to one onto whole pixels: only then do its pieces give
    // the very pixels the whole picture gives (a stretched or turned piece samples its texels a
    // little differently at its edges).
    bool exact(const Quad& quad_, const Texture& texture_) const;
    // A quad of a tiled picture drawn with its source narrowed to the tiles that show; false
    // when nothing was trimmed and the quad should draw as it is.
    bool drawTrimmed(const Quad& quad_, const Texture& texture_);
    // Rasterises the buffered frame onto the current target (the frame texture or the viewport),
    // through the still layer where it can.
    void compose(SDL_Texture* target_);
    // The rectangles, in viewport pixels, where this frame's draws differ from the last composed
    // frame's; false when the frame must be drawn in full.
    // `layer_`: the still draws come from the layer.
    bool damage(std::vector<SDL_Rect>& out_, bool layer_);
    // Where the draws `is_` give other pixels than `was_` (both in drawing order): the boxes of
    // those that appeared or went, merged; `skipStill_`: the still ones come from the layer and
    // clip exactly. False when they must be drawn in full (the shared draws changed order, or
    // the rectangles are most of the screen).
    // `memory_`: the device's own copies into memory clip exactly.
    bool changes(const std::vector<Item>& was_, const std::vector<Item>& is_, bool skipStill_, bool memory_,
                 std::vector<SDL_Rect>& out_) const;
    void collectItems();
    bool matchLayer();
    // The draws that repeat a draw of the last frame and no other draw before them overlaps;
    // marks them still when `mark_`.
    std::size_t selectRepeating(bool mark_);
    bool buildLayer();
    void clearTarget();
    SDL_Rect pixelClip(const Rect& clip_) const;
    void applyClip(const Rect& clip_);
    // Into the texture `id_` (0: a new id); 0 when it cannot be made. On the software renderer the
    // surface itself is kept as the picture's texels and SDL's texture waits for SDL's first draw
    // of it (a full-screen picture's texture costs some 10 ms of zeroed pages and copying).
    TextureId addTexture(std::unique_ptr<SDL_Surface, FreeSurface> surface_, std::string key_, bool opaque_,
                         TextureId id_);
    // SDL's texture of the picture, made now from its texels if it is not there yet; false (said
    // once, the picture's own draws still drawn) when it cannot be.
    bool makeTexture(Texture& texture_);
    // The picture's texels for a draw of the device's own, until `unlockTexels`; false if unreadable.
    bool lockTexels(Texture& texture_, void** texels_, int* pitch_);
    void unlockTexels(Texture& texture_);
    // From the second frame on, one texture a frame is made for a picture that has none, so that
    // SDL's own draws to come (the still layer's making) find it made.
    void makeOneTexture();
    // Whether a picture may still be without its texture (set by addTexture, cleared by a
    // makeOneTexture that found none), so a frame does not look through every texture for nothing.
    bool m_texturesToMake = false;
    // Decodes the PNG into the texture `id_` (0: a new id); 0 with one log line when it cannot.
    TextureId decode(const std::string& file_, TextureId id_);
    TTF_Font* font(FontStyle style_, int pixelSize_);
    void evictText();

    SDL_Renderer* m_renderer;
    Decoding m_decoding = Decoding::AtLoad;
    std::unique_ptr<WorkPool<Decoded>> m_ahead;  // the threads of Decoding::Ahead
    std::unordered_set<std::string> m_unasked;   // begun by DecodeEarly, not asked for yet
    std::vector<std::string> m_decodedFiles;
    bool m_piecesOn = true;
    bool m_damageOn = true;
    bool m_letterboxed = false;      // direct output with bars, which BeginFrame wipes
    std::vector<Item> m_prevItems;   // the last composed frame's draws, empty when unknown
    std::vector<SDL_Rect> m_damage;  // this frame's
    long m_damagedPixels = 0;
    SDL_Rect m_viewport{0, 0, 0, 0};
    bool m_offscreen = false;
    SDL_Texture* m_frameTexture = nullptr;
    IntSize m_frameTextureSize;
    float m_scaleX = 1, m_scaleY = 1;
    bool m_inFrame = false;
    bool m_hasFrame = false;
    bool m_frameChanged = true;
    bool m_redrawNeeded = true;
    long m_frame = 0;
    IntSize m_frameSize, m_lastFrameSize;
    SDL_Color m_clear{0, 0, 0, 0}, m_lastClear{0, 0, 0, 0};
    std::vector<Command> m_commands, m_lastCommands;

    bool m_stillOn = true;
    bool m_buffered = false;  // this frame's draws wait for EndFrame
    SDL_Texture* m_layerTexture = nullptr;
    IntSize m_layerTextureSize;
    bool m_layerValid = false;
    IntSize m_layerFrameSize;
    SDL_Color m_layerClear{0, 0, 0, 0};
    std::vector<Item> m_layer;  // the draws the layer holds, in drawing order
    std::vector<Item> m_items;
    // For each draw of the last frame (hashed), for how many frames in a row it has been drawn.
    std::unordered_map<std::uint64_t, int> m_runs;
    long m_layerBuilds = 0;
    long m_layerDrawn = 0;
    std::unordered_map<std::uint64_t, Scaled> m_scaled;
    bool m_scaledOn = true;  // on the software renderer, until a copy cannot be made
    bool m_software = false;
    bool m_spansOn = false;  // on the software renderer
    // The frame's own pixels while it is drawn straight into memory (see SetFrameMemory).
    std::function<SDL_Surface*()> m_memorySource;
    SDL_Surface* m_memory = nullptr;
    void* m_memoryPixels = nullptr;  // the last frame's, to tell a surface made anew
    IntSize m_memorySize;
    Uint32 m_memoryFormat = 0;
    bool m_ownFills = true;
    // The still layer's pixels (ARGB8888, row after row) for a memory frame; not valid when the
    // layer is copied in by SDL.
    std::unique_ptr<std::uint32_t[]> m_layerPixels;
    std::size_t m_layerPixelsSize = 0;
    bool m_layerPixelsValid = false;
    int m_layerUses = 0;  // frames the layer was copied in by SDL since it was made
    static constexpr int LayerReadAfter = 6;
    void readLayer();
    // Reads these areas of the layer's texture into its copy in memory; false if it cannot.
    bool readLayerAreas(const std::vector<SDL_Rect>& areas_);
    // The memory frame's pixels at the viewport's origin, or nullptr when the current target is
    // not the memory frame (a texture, or no memory). Everything asked before is drawn there first,
    // SDL's queue and the bands' list: for a draw of its own into memory now.
    std::uint32_t* memoryTarget(int* pitch_);
    // The same for a draw listed on the bands: only SDL's queue drawn first. While the list holds
    // draws, SDL must draw nothing into the frame before `m_bands.Draw()`, or the two would land
    // out of order.
    std::uint32_t* bandTarget(int* pitch_);
    // A plain upright fill drawn by the device into memory; false when it is not one (SDL then).
    bool fillInMemory(const SDL_FPoint (&p_)[4], SDL_Color c_);
    // An upright picture copied by the device into memory; false when it cannot be (SDL then).
    bool copyInMemory(TextureId id_, Texture& texture_, const SDL_FPoint (&p_)[4], const SDL_FPoint (&uv_)[4],
                      SDL_Color c_);
    // Whether copyInMemory would take this quad of a frame drawn into memory, under `clip_`; and
    // where it would hide what lies under it (`opaque_`: a piece of full alpha).
    bool copiesInMemory(const Quad& quad_, const Rect& clip_, bool opaque_, SDL_Rect* cover_) const;
    static std::uint64_t sampleKey(TextureId id_, const CopyPlan& plan_);
    // The largest rectangle of full alpha found round the middle of a stretched picture's texels.
    static CopyBox opaqueInside(const std::uint32_t* pixels_, int w_, int h_);
    bool m_ownCopies = true;
    long m_copyDraws = 0, m_copyDrawsNow = 0;
    // Where SDL would clip the draw being made (the draw's own clip), when the renderer's clip is
    // narrower (a damaged rectangle): a stretched copy samples by the former and is cut to the latter.
    const SDL_Rect* m_sampleClip = nullptr;
    // Stretched texels kept in memory, by picture, source and size (not place).
    struct Sampled {
        std::vector<std::uint32_t> pixels;
        std::vector<std::int32_t> first, last;
        CopyBox opaque;  // texels all of full alpha (none when empty)
        long lastUsed = 0;
    };
    std::unordered_map<std::uint64_t, Sampled> m_sampled;
    std::unordered_map<std::uint64_t, long> m_sampleSeen;  // stretches by key: last frame drawn
    long m_sampledTexels = 0;
    static constexpr long MaxSampledTexels = 8l << 20;  // 32 MB
    SDL_Texture* m_spanScratch = nullptr;               // the pixels under a span draw, read back and written
    IntSize m_spanScratchSize;
    long m_spanDraws = 0, m_spanDrawsNow = 0;
    BandRun m_bands;
    Cover m_cover;
    std::size_t m_stillDrawn = 0;

    TextureId m_nextId = 1;
    std::unordered_map<TextureId, Texture> m_textures;
    std::unordered_map<std::string, TextureId> m_fileIds;  // failed loads are kept as 0
    std::unordered_map<std::string, TextureId> m_textIds;

    struct OpenFont {
        TTF_Font* font = nullptr;  // nullptr: that size failed to open
        long lastUsed = 0;         // m_fontUse at its last use
    };
    struct Face {
        std::optional<std::string> file;  // unset: not searched for yet
        bool reported = false;
        bool glyphsChecked = false;
        std::map<int, OpenFont> sizes;  // at most MaxOpenFonts, the least recently used closed
    };
    Face m_faces[2];  // by FontStyle
    long m_fontUse = 0;
    long m_textRenders = 0, m_fontOpens = 0;
    int m_saveError = 0;
};

}  // namespace mirabelto

// RenderDevice over an SDL_Renderer: quads through SDL_RenderGeometry with alpha blending (none
// for an opaque image drawn at full alpha), PNG textures through SDL2_image as 32-bit ARGB, text
// through SDL2_ttf. One instance per renderer; SdlWindow makes it, for a real window and for the
// headless software surface alike.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/RenderDevice.h"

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
    // The finished frame in offscreen mode (nullptr otherwise or before the first frame).
    SDL_Texture* FrameTexture() const { return m_frameTexture; }
    // Whether the last finished frame differs from the one before. Offscreen, a frame of the very
    // same quads, clips, size and clear colour is not rasterised again and reads false; direct
    // output always draws and reads true.
    bool FrameChanged() const { return m_frameChanged; }

    // The still layer (on unless switched off; needs target textures): draws that repeat frame
    // after frame (a background, a pile at rest) are rasterised once into a layer texture of the
    // frame's size, together with the clear colour. A later frame that draws every one of them
    // again, in the same order and with no other draw before it overlapping it, copies the layer
    // and rasterises only the other draws on top; the picture is the one the draws alone would
    // give. A frame that misses any of them draws in full and makes a new layer of the draws it
    // shares with the frame before, as does a frame that shares more draws with the one before
    // than the layer holds.
    void SetStillLayer(bool on_);
    // How many draws of the last finished frame were not rasterised anew (from the still layer,
    // or all of them when an offscreen frame repeats the last).
    std::size_t StillDrawCount() const { return m_stillDrawn; }

    // The font file for text; an empty name means there is no font (text draws nothing). Without
    // this call the font is searched for (FontLocator) on the first text request.
    void SetFontFile(const std::string& file_);

    // When to decode images. Off (a window): LoadTexture decodes at once, so the scene that
    // loads a picture pays for it, not its first frame. On (headless, where most frames are never
    // drawn): LoadTexture reads only the PNG header, and an image is decoded when first drawn; a
    // file whose header reads but whose data does not is then logged and draws nothing.
    void SetDecodeWhenDrawn(bool on_) { m_decodeWhenDrawn = on_; }
    std::size_t CachedTextCount() const { return m_textIds.size(); }
    // Text sizes with a font open; the least recently used size is closed past MaxOpenFonts.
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
                          IntSize* size_) override;
    void Draw(const Quad& quad_) override;
    void SetClip(const Rect& clip_) override;
    void EndFrame() override;
    // Written as the save is (a temporary file, synced, renamed over the file); a device or a FIFO
    // at `file_` is written in place instead, and a folder there is refused.
    bool SavePng(const std::string& file_, std::string* error_ = nullptr) override;
    int SavePngError() const override { return m_saveError; }

  private:
    struct Texture {
        SDL_Texture* texture = nullptr;
        IntSize size;
        long lastUsed = 0;
        std::string textKey;  // empty for textures loaded from files
        bool opaque = false;  // every texel has full alpha: drawn as a plain copy when untinted
        std::string pending;  // the image file, until it is decoded on its first draw
        SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    };

    // A draw or a clip of an offscreen frame, kept until EndFrame.
    struct Command {
        bool clip = false;
        Quad quad;
        Rect clipRect;
        bool operator==(const Command& o_) const;
    };

    // A draw of the frame with the clip it falls under and the pixels it may touch.
    struct Item {
        Quad quad;
        Rect clip;
        SDL_Rect box{0, 0, 0, 0};
        bool still = false;
        bool operator==(const Item& o_) const;
    };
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

    void rasterise(const Quad& quad_);
    // Rasterises the buffered frame onto the current target (the frame texture or the viewport),
    // through the still layer where it can.
    void compose(SDL_Texture* target_);
    void collectItems();
    bool matchLayer();
    // The draws that repeat a draw of the last frame and no other draw before them overlaps;
    // marks them still when `mark_`.
    std::size_t selectRepeating(bool mark_);
    bool buildLayer();
    void clearTarget();
    SDL_Rect pixelClip(const Rect& clip_) const;
    void applyClip(const Rect& clip_);
    // Into the texture `id_` (0: a new id); 0 when it cannot be made.
    TextureId addTexture(SDL_Surface* surface_, std::string key_, bool opaque_, TextureId id_);
    // Decodes the PNG into the texture `id_` (0: a new id); 0 with one log line when it cannot.
    TextureId decode(const std::string& file_, TextureId id_);
    TTF_Font* font(int pixelSize_);
    void evictText();

    SDL_Renderer* m_renderer;
    bool m_decodeWhenDrawn = false;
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
    std::vector<std::uint64_t> m_lastKeys;  // the last frame's draws, hashed and sorted
    Cover m_cover;
    std::size_t m_stillDrawn = 0;

    TextureId m_nextId = 1;
    std::unordered_map<TextureId, Texture> m_textures;
    std::unordered_map<std::string, TextureId> m_fileIds;  // failed loads are kept as 0
    std::unordered_map<std::string, TextureId> m_textIds;

    std::optional<std::string> m_fontFile;  // unset: not searched for yet
    bool m_fontReported = false;
    struct OpenFont {
        TTF_Font* font = nullptr;  // nullptr: that size failed to open
        long lastUsed = 0;         // m_fontUse at its last use
    };
    std::map<int, OpenFont> m_fonts;  // at most MaxOpenFonts sizes, the least recently used closed
    long m_fontUse = 0;
    bool m_glyphsChecked = false;
    int m_saveError = 0;
};

}  // namespace mirabelto

#pragma once
// Draws a node tree with an SDL renderer, one frame per render() call.
//
// Drawing order: a node's children with a negative z-order first, then the node itself, then
// its other children, each group in the order the node keeps them (z-order, then arrival).
// Hidden nodes are skipped with their whole subtree. Opacity multiplies down the tree (a
// fading dialog fades its contents); a node's colour tints only its own pictures and text.
//
// Design units map to target pixels through the director's show-all viewport (y up in the
// design, down on the target); the borders stay black and nothing draws into them. Pictures
// are rotated and mirrored with the node. A clipping node cuts its children to the pixel
// bounding box of its clip area (exact unless the node is rotated).
//
// Picture names resolve to a sprite frame first, then to the texture cache by key; a name that
// is in neither is loaded synchronously through the cache once, and remembered as missing if
// that fails. A node without a size takes its picture's (or its text's) natural size, placed
// by its anchor point. Text is drawn with the TrueType faces (see truetype_text.h) at the font
// size times the director's design-to-window scale, so it stays sharp in any window; when no
// font file opens, with the built-in bitmap face scaled to the font size. Either is centred in
// the node's box.

#include <SDL_rect.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/render/sprite_frame.h"
#include "engine/render/texture.h"
#include "engine/window/toast_overlay.h"
#include "engine/window/truetype_text.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class Director;
class Node;

// A share of a node's box and the matching share of its picture (0..1 of the width and the
// height, v measured upward like the node's y).
struct PicturePart {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

// One picture to copy onto the target: what render() found walking the tree, in drawing order.
struct DrawCommand {
    SDL_Texture* texture = nullptr;
    SDL_Rect source{};          // in the texture's pixels
    bool wholeTexture = false;  // source ignored: the whole texture
    SDL_FRect target{};         // in target pixels, before rotation about its centre
    double angle = 0;           // degrees, clockwise on the target
    int flip = 0;               // SDL_RendererFlip bits
    Color3B tint;
    uint8_t alpha = 255;
    SDL_Rect clip{};  // what may be drawn, in target pixels
};

class SceneRenderer {
public:
    // The renderer is borrowed; it must outlive this object.
    explicit SceneRenderer(SDL_Renderer* renderer);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Clears the target and draws the tree below root (usually the running scene) mapped
    // through the director's frame size and viewport. Does not present.
    void render(const Node& root, const Director& director);
    // The two halves of render(): walk the tree into the draw list (pictures and texts are
    // uploaded as they are met), then copy the list onto the target.
    const std::vector<DrawCommand>& buildDrawList(const Node& root, const Director& director);
    void submitDrawList();
    // Draws the toasts over what render() drew, in the same design area (call it after
    // render()).
    void drawToasts(const std::vector<ShownToast>& toasts, const Director& director);

    // SDL textures held for engine textures and for texts (for tests and statistics).
    size_t cachedTextureCount() const { return pictures_.size(); }
    size_t cachedTextCount() const { return texts_.size(); }
    // Whether a picture of the text drawn at that many pixels to the em is cached (0: the
    // bitmap face's).
    bool hasCachedText(const std::string& text, int pixelSize) const {
        return texts_.contains({text, pixelSize});
    }

private:
    struct Picture {
        TexturePtr texture;
        PixelRect rect;
        bool valid() const { return texture != nullptr; }
    };
    struct DrawState;
    // A text's cached picture and the size it takes in design units.
    struct TextPicture {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        Size designSize;
    };

    DrawState designState(const Director& director);
    void drawNode(const Node& node, const DrawState& parent);
    void drawContent(const Node& node, const DrawState& state);
    void drawPictureNamed(const std::string& name, const Node& node, const DrawState& state,
                          PicturePart part = {}, bool flipX = false, bool flipY = false);
    void drawPicture(const Picture& picture, const Rect& box, const DrawState& state, Color3B tint,
                     PicturePart part = {}, bool flipX = false, bool flipY = false);
    void drawText(const std::string& text, float fontSize, Color3B colour, const Node& node,
                  const DrawState& state, bool leftAligned = false);
    void fillBox(const Rect& box, Color3B colour, const DrawState& state);
    void drawQuad(SDL_Texture* texture, const PixelRect* source, const Rect& box,
                  const DrawState& state, Color3B tint, bool flipX, bool flipY);

    enum class NodeKind {
        Button,
        CheckBox,
        Slider,
        TextField,
        Text,
        ImageView,
        WebView,
        Layout,
        Sprite,
        ProgressTimer,
        Other
    };
    NodeKind kindOf(const Node& node);
    Picture resolvePicture(const std::string& name);
    Picture lookUpPicture(const std::string& name);
    SDL_Texture* textureFor(const TexturePtr& texture);
    TextPicture textPicture(const std::string& text, float fontSize);
    TrueTypeText* fonts();
    SDL_Texture* whiteTexture();
    void forgetUnused();

    struct CachedPicture {
        std::weak_ptr<Texture> source;
        SDL_Texture* texture = nullptr;
    };
    struct CachedText {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        uint64_t lastUsed = 0;
    };

    SDL_Renderer* renderer_;
    std::vector<DrawCommand> drawList_;  // kept between frames for its capacity
    std::vector<std::pair<const std::type_info*, NodeKind>> kinds_;
    std::unordered_map<std::string, Picture> framePictures_;  // this frame's lookups
    std::unordered_map<const Texture*, CachedPicture> pictures_;
    // Keyed by text and pixel size; size 0 is the bitmap face (one picture for all sizes).
    std::map<std::pair<std::string, int>, CachedText> texts_;
    std::set<std::string> missing_;
    SDL_Texture* white_ = nullptr;
    uint64_t frame_ = 0;
    std::unique_ptr<TrueTypeText> fonts_;
    bool fontsTried_ = false;
    float textScale_ = 1.0f;  // target pixels per design unit, for text sizes
};

}  // namespace engine

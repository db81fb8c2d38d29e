/*
 * Turns a node tree into a flat list of textured quads and plays that list back through an
 * SDL_Renderer. render() has buildDrawList() walk the tree, starting from the design-to-pixel
 * mapping of designState() and handing a DrawState copy down to each child; fills, pictures and
 * texts all reach the list through drawQuad(), and submitDrawList() issues them in order. Commands
 * carry raw SDL textures owned by the caches here, so forgetUnused() may run only once the list
 * has been submitted. drawToasts() reuses the same list without clearing the target, so it belongs
 * after the scene's own submission.
 */
#include "engine/window/renderer.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <optional>
#include <typeinfo>

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/core/node.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture_cache.h"
#include "engine/widgets/button.h"
#include "engine/widgets/check_box.h"
#include "engine/widgets/image_view.h"
#include "engine/widgets/progress_timer.h"
#include "engine/widgets/slider.h"
#include "engine/widgets/sprite.h"
#include "engine/widgets/text.h"
#include "engine/widgets/text_field.h"
#include "engine/widgets/web_view.h"
#include "engine/widgets/widget.h"
#include "engine/window/bitmap_font.h"

namespace engine {

// What a node inherits from its ancestors. It is copied at each level, so a child's transform,
// opacity or clip never leaks back to its parent or siblings.
struct SceneRenderer::DrawState {
    AffineTransform toPixels;  // node space -> target pixels (y down)
    float alpha = 1.0f;
    SDL_Rect clip{};  // what may be drawn, in target pixels
};

namespace {

// A text not drawn for this many frames gives its SDL texture back.
constexpr uint64_t kTextKeepFrames = 120;

// TrueType sizes, in pixels to the em; tiny sizes are unreadable and huge ones waste memory.
constexpr int kMinTextPixels = 4;
constexpr int kMaxTextPixels = 512;

// One side of zero or less is enough to count as empty, so a box with a width but no height is
// treated as having no size.
bool isEmpty(Size s) {
    return s.width <= 0 || s.height <= 0;
}

// The node's own box, or, when it has no size, a box of the natural size placed by the
// anchor point (the node's position is then where its anchor sits).
Rect placeBox(const Node& node, Size natural) {
    const Size& own = node.getContentSize();
    if (!isEmpty(own)) {
        return {0, 0, own.width, own.height};
    }
    // A 20 x 10 picture with anchor (0.5, 0.5) gets the origin (-10, -5), which puts its middle on
    // the node's local origin.
    const Vec2& anchor = node.getAnchorPoint();
    return {-anchor.x * natural.width, -anchor.y * natural.height, natural.width, natural.height};
}

// An inner size larger than the outer box is not shrunk: the offset turns negative and it hangs
// over equally on both sides.
Rect centreIn(const Rect& outer, Size inner) {
    return {outer.origin.x + (outer.size.width - inner.width) / 2,
            outer.origin.y + (outer.size.height - inner.height) / 2, inner.width, inner.height};
}

// The bitmap face is 8 pixels a line; a font size is the height of a line in design units.
Size bitmapTextSize(float fontSize, int bitmapWidth, int bitmapHeight) {
    // At font size 24 a line of 8 pixels is scaled by 3, so a 40 x 8 bitmap takes 120 x 24 design
    // units.
    const float scale = fontSize / BitmapFont::kCellHeight;
    return {bitmapWidth * scale, bitmapHeight * scale};
}

// Returns 0 for "nothing to draw", which textPicture() tests for; any other result lies between
// the two limits. Size 24 at scale 1.5 gives 36, and size 2 at scale 1 is raised to 4.
int textPixelSize(float fontSize, float scale) {
    const float pixels = fontSize * scale;
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // sizes.
    if (!(pixels > 0.0f)) {
        return 0;
    }
    // The cap at 1e6 comes before the rounding, so a huge or infinite product cannot overflow the
    // conversion to int.
    return std::clamp(static_cast<int>(std::lround(std::min(pixels, 1e6f))), kMinTextPixels,
                      kMaxTextPixels);
}

// Halves each channel with integer division, so 255 becomes 127.
Color3B dimmed(Color3B c) {
    return {static_cast<uint8_t>(c.r / 2), static_cast<uint8_t>(c.g / 2),
            static_cast<uint8_t>(c.b / 2)};
}

// The smallest upright pixel rectangle around a transformed box. All four corners are compared
// because the y flip swaps top and bottom, and a rotation can make any corner the outermost.
SDL_Rect pixelBounds(const AffineTransform& t, const Rect& r) {
    const Vec2 corners[] = {t.apply(r.origin), t.apply({r.origin.x + r.size.width, r.origin.y}),
                            t.apply({r.origin.x, r.origin.y + r.size.height}),
                            t.apply({r.origin.x + r.size.width, r.origin.y + r.size.height})};
    float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x), maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y), maxY = std::max(maxY, c.y);
    }
    // The edges are rounded, not the width, so boxes that share an edge still meet without a gap.
    // Edges at 10.4 and 20.6 become 10 and 21, a width of 11, where rounding the width of 10.2
    // would give 10.
    const int left = static_cast<int>(std::lround(minX));
    const int top = static_cast<int>(std::lround(minY));
    return {left, top, static_cast<int>(std::lround(maxX)) - left,
            static_cast<int>(std::lround(maxY)) - top};
}

}  // namespace

// The renderer is borrowed and never destroyed here. It must outlive this object, because SDL
// frees a renderer's textures along with it and the destructor below destroys them itself.
SceneRenderer::SceneRenderer(SDL_Renderer* renderer) : renderer_(renderer) {}

SceneRenderer::~SceneRenderer() {
    for (auto& [key, cached] : pictures_) {
        if (cached.texture)
            SDL_DestroyTexture(cached.texture);
    }
    for (auto& [key, cached] : texts_) {
        if (cached.texture)
            SDL_DestroyTexture(cached.texture);
    }
    if (white_)
        SDL_DestroyTexture(white_);
}

// Leaves presenting to the caller, so toasts can still be drawn over the scene before the picture
// is shown.
void SceneRenderer::render(const Node& root, const Director& director) {
    buildDrawList(root, director);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    submitDrawList();
    framePictures_.clear();  // holds textures; let the ones nobody else holds go now
    // Has to follow the clear above: a texture still held by framePictures_ would not count as
    // expired and its SDL copy would stay for another frame.
    forgetUnused();
}

// The returned reference is to the member list, which the next call or drawToasts() overwrites.
// Nothing is sent to SDL here, though textures may be created on the way.
const std::vector<DrawCommand>& SceneRenderer::buildDrawList(const Node& root,
                                                             const Director& director) {
    // This counter is the clock for text expiry: textPicture() stamps entries with it and
    // forgetUnused() compares against it.
    ++frame_;
    drawList_.clear();
    framePictures_.clear();
    const DrawState state = designState(director);
    // A design area without pixels, as with a frame of zero size, yields an empty list. Drawing
    // with that clip would not hide anything, since SDL reads an empty clip as no clip.
    if (state.clip.w > 0 && state.clip.h > 0) {
        drawNode(root, state);
    }
    return drawList_;
}

void SceneRenderer::submitDrawList() {
    // Consecutive commands mostly share a clip; SDL flushes its batch on every change.
    std::optional<SDL_Rect> clip;
    for (const DrawCommand& command : drawList_) {
        if (!clip || !SDL_RectEquals(&*clip, &command.clip)) {
            clip = command.clip;
            SDL_RenderSetClipRect(renderer_, &command.clip);
        }
        // Tint and alpha are stored on the SDL texture, and many commands share one (all fills use
        // the same white texture), so both are set again for every command.
        SDL_SetTextureColorMod(command.texture, command.tint.r, command.tint.g, command.tint.b);
        SDL_SetTextureAlphaMod(command.texture, command.alpha);
        const SDL_Rect* source = command.wholeTexture ? nullptr : &command.source;
        if (command.angle == 0.0 && command.flip == SDL_FLIP_NONE) {
            SDL_RenderCopyF(renderer_, command.texture, source, &command.target);
        } else {
            // The null centre makes SDL turn the quad about the middle of its target, which is the
            // point drawQuad() places it by.
            SDL_RenderCopyExF(renderer_, command.texture, source, &command.target, command.angle,
                              nullptr, static_cast<SDL_RendererFlip>(command.flip));
        }
    }
    // Clipping is lifted again so that whatever uses the renderer next is not cut to the last
    // command's area.
    SDL_RenderSetClipRect(renderer_, nullptr);
}

// Besides returning the root state this sets textScale_, which textPicture() reads, so it must run
// before any text is prepared for the frame.
SceneRenderer::DrawState SceneRenderer::designState(const Director& director) {
    // Design space (origin bottom-left, y up) to target pixels (origin top-left, y down).
    const float frameHeight = director.getFrameSize().height;
    const Rect viewport = director.getViewport();
    textScale_ = director.getScaleY();
    DrawState state;
    state.toPixels.a = director.getScaleX();
    state.toPixels.d = -director.getScaleY();
    state.toPixels.tx = viewport.origin.x;
    // The viewport origin is counted from the bottom of the frame, hence the subtraction. With a
    // frame height of 1200, an origin y of 375 and a scale of 0.625, design y 0 lands on pixel row
    // 825 and design y 720 on row 375.
    state.toPixels.ty = frameHeight - viewport.origin.y;
    // Clipping to the design area keeps nodes that reach beyond it out of the borders, which stay
    // the cleared black.
    state.clip = pixelBounds(state.toPixels, {0, 0, director.getDesignResolution().width,
                                              director.getDesignResolution().height});
    return state;
}

namespace {

// Toasts: white text on a dark band, centred near the bottom of the design area.
constexpr float kToastFontSize = 24;
// The paddings are added on both sides of the text; like the gap and the bottom margin they are in
// design units and scale with the window.
constexpr float kToastPaddingX = 28;
constexpr float kToastPaddingY = 12;
constexpr float kToastGap = 10;
constexpr float kToastBottom = 72;
constexpr float kToastBandOpacity = 0.78f;
constexpr Color3B kToastBand{24, 24, 28};
constexpr Color3B kToastText{255, 255, 255};

}  // namespace

// Discards the scene's commands from the shared list, so the scene must have been submitted
// before. The frame counter is not advanced: toast texts are stamped with the frame that was built
// last.
void SceneRenderer::drawToasts(const std::vector<ShownToast>& toasts, const Director& director) {
    const DrawState base = designState(director);
    if (base.clip.w <= 0 || base.clip.h <= 0 || toasts.empty()) {
        return;
    }
    drawList_.clear();
    std::vector<const ShownToast*> bottomUp;
    for (const ShownToast& toast : toasts) {
        bottomUp.push_back(&toast);
    }
    // Slot order decides the stacking, lowest slot at the bottom. The sort is not stable, so
    // toasts with equal slots have no guaranteed order. The pointers refer to the caller's vector,
    // which must stay unchanged during the call.
    std::sort(bottomUp.begin(), bottomUp.end(),
              [](const ShownToast* a, const ShownToast* b) { return a->slot < b->slot; });

    const float centreX = director.getDesignResolution().width / 2;
    float bottom = kToastBottom;
    for (const ShownToast* toast : bottomUp) {
        const TextPicture text = textPicture(toast->text, kToastFontSize);
        // A toast without a text picture is skipped before the stack moves up, so it leaves no
        // empty gap.
        if (!text.texture) {
            continue;
        }
        const Size band(text.designSize.width + 2 * kToastPaddingX,
                        text.designSize.height + 2 * kToastPaddingY);
        // A text of 200 x 24 gets a band of 256 x 48. The first band starts at 72, so the one
        // above it starts at 72 + 48 + 10 = 130.
        const Rect bandBox{centreX - band.width / 2, bottom, band.width, band.height};
        DrawState state = base;
        // The band stays see-through at full toast opacity, while the text below uses the toast's
        // opacity unreduced, so both fade together but the text remains the stronger.
        state.alpha = kToastBandOpacity * toast->opacity;
        fillBox(bandBox, kToastBand, state);
        state.alpha = toast->opacity;
        const PixelRect source{0, 0, text.width, text.height};
        drawQuad(text.texture, &source, centreIn(bandBox, text.designSize), state, kToastText,
                 false, false);
        bottom += band.height + kToastGap;
    }
    submitDrawList();
}

// Draws a subtree back to front: children with negative z order, the node itself, then the
// remaining children. A hidden or fully transparent node ends the walk for its whole subtree.
void SceneRenderer::drawNode(const Node& node, const DrawState& parent) {
    if (!node.isVisible()) {
        return;
    }
    DrawState state = parent;
    state.toPixels = parent.toPixels.concat(node.nodeToParentTransform());
    // Opacity multiplies down the tree: a node at 128 under a parent at 0.5 is drawn at about
    // 0.25.
    state.alpha = parent.alpha * (node.getOpacity() / 255.0f);
    if (state.alpha <= 0.0f) {
        return;
    }

    // Only the children get the narrower clip; the node's own content is still drawn with the clip
    // it inherited.
    DrawState childState = state;
    bool childrenShown = true;
    if (node.clipsChildren()) {
        // The clip is an upright rectangle, so a rotated node clips its children to the bounds
        // around it and not to its slanted edges.
        const SDL_Rect own = pixelBounds(state.toPixels, node.clippingRect());
        // SDL turns clipping off for an empty rect, so an empty clip must skip the children.
        childrenShown = SDL_IntersectRect(&parent.clip, &own, &childState.clip) == SDL_TRUE;
    }

    const auto& children = node.getChildren();
    // One index runs through both loops, which relies on the children being sorted by z order: the
    // first child at zero or above ends the part drawn behind the node.
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
        if (childrenShown)
            drawNode(*children[i], childState);
    }
    drawContent(node, state);
    for (; i < children.size(); ++i) {
        if (childrenShown)
            drawNode(*children[i], childState);
    }
}

namespace {

// The face of a button without pictures (layouts drawn before the art).
constexpr Color3B kButtonFace{70, 96, 128};
constexpr Color3B kButtonFacePressed{44, 62, 86};

}  // namespace

SceneRenderer::NodeKind SceneRenderer::kindOf(const Node& node) {
    // A dynamic_cast chain per node per frame costs more than the rest of the walk; a type is
    // classified once (in the chain's order, most derived first) and then looked up by its
    // type_info, of which a screen has a few dozen at most.
    const std::type_info* type = &typeid(node);
    // Compares type_info addresses, which is cheap. Should one type have two such objects, it
    // merely gets a second entry with the same kind.
    for (const auto& [known, kind] : kinds_) {
        if (known == type) {
            return kind;
        }
    }
    NodeKind kind = NodeKind::Other;
    // A new kind must be tested before any of its base classes, or the base would claim it.
    // Subclasses that are not listed are drawn as the listed type they derive from.
    if (dynamic_cast<const ui::Button*>(&node)) {
        kind = NodeKind::Button;
    } else if (dynamic_cast<const ui::CheckBox*>(&node)) {
        kind = NodeKind::CheckBox;
    } else if (dynamic_cast<const ui::Slider*>(&node)) {
        kind = NodeKind::Slider;
    } else if (dynamic_cast<const ui::TextField*>(&node)) {
        kind = NodeKind::TextField;
    } else if (dynamic_cast<const ui::Text*>(&node)) {
        kind = NodeKind::Text;
    } else if (dynamic_cast<const ui::ImageView*>(&node)) {
        kind = NodeKind::ImageView;
    } else if (dynamic_cast<const ui::WebView*>(&node)) {
        kind = NodeKind::WebView;
    } else if (dynamic_cast<const ui::Layout*>(&node)) {
        kind = NodeKind::Layout;
    } else if (dynamic_cast<const Sprite*>(&node)) {
        kind = NodeKind::Sprite;
    } else if (dynamic_cast<const ProgressTimer*>(&node)) {
        kind = NodeKind::ProgressTimer;
    }
    // Types that match nothing are stored as Other as well, so plain nodes do not run through the
    // chain again.
    kinds_.emplace_back(type, kind);
    return kind;
}

// Draws one node without its children. The static_casts depend on kindOf() having matched the same
// type by dynamic_cast, so each case must cast to exactly the type tested there.
void SceneRenderer::drawContent(const Node& node, const DrawState& state) {
    switch (kindOf(node)) {
        case NodeKind::Button: {
            const auto* button = static_cast<const ui::Button*>(&node);
            const Picture picture = resolvePicture(button->currentTexture());
            const Size natural =
                picture.valid() ? Size(picture.rect.width, picture.rect.height) : Size{};
            // With neither a picture nor a size of its own the button's box is empty; no face is
            // drawn, but a title still appears, centred on the local origin.
            const Rect box = placeBox(node, natural);
            const Color3B tint = button->isBright() ? node.getColor() : dimmed(node.getColor());
            if (picture.valid()) {
                drawPicture(picture, box, state, tint);
            } else if (box.size.width > 0 && box.size.height > 0) {
                // A button nobody has drawn a picture for yet still has to look pressable.
                const Color3B face = button->isHighlighted() ? kButtonFacePressed : kButtonFace;
                fillBox(box, button->isBright() ? face : dimmed(face), state);
            }
            if (!button->getTitleText().empty()) {
                const TextPicture title =
                    textPicture(button->getTitleText(), button->getTitleFontSize());
                if (title.texture) {
                    const PixelRect source{0, 0, title.width, title.height};
                    drawQuad(title.texture, &source, centreIn(box, title.designSize), state,
                             button->getTitleColor(), false, false);
                }
            }
            break;
        }
        case NodeKind::CheckBox: {
            const auto* check = static_cast<const ui::CheckBox*>(&node);
            // The cross goes on top of the background, so this order matters. On a node without a
            // size each picture is placed by its own natural size.
            drawPictureNamed(check->getBackgroundTexture(), node, state);
            if (check->isSelected())
                drawPictureNamed(check->getCrossTexture(), node, state);
            break;
        }
        case NodeKind::Slider: {
            const auto* slider = static_cast<const ui::Slider*>(&node);
            // A maximum of zero or less puts the ball at the start instead of dividing by zero.
            // The cast avoids integer division: 30 of 120 gives 0.25, not 0.
            const float fraction =
                slider->getMaxPercent() > 0
                    ? std::clamp(static_cast<float>(slider->getPercent()) / slider->getMaxPercent(),
                                 0.0f, 1.0f)
                    : 0.0f;
            drawPictureNamed(slider->getBarTexture(), node, state);
            const Picture ball = resolvePicture(slider->getBallTexture());
            if (ball.valid()) {
                const Rect bar = placeBox(node, {});
                const Size ballSize(ball.rect.width, ball.rect.height);
                // The middle of the ball marks the value, so it overhangs the bar by half its
                // width at either end. On a bar 200 wide at 0.25, a ball 20 wide starts at 50 - 10
                // = 40.
                const Rect at{bar.origin.x + fraction * bar.size.width - ballSize.width / 2,
                              bar.origin.y + (bar.size.height - ballSize.height) / 2,
                              ballSize.width, ballSize.height};
                drawPicture(ball, at, state, node.getColor());
            }
            break;
        }
        case NodeKind::TextField: {
            const auto* field = static_cast<const ui::TextField*>(&node);
            // Decided by the real string, not the displayed one, so whatever is shown for an empty
            // field appears in the dimmed colour.
            const bool placeholder = field->getString().empty();
            drawText(field->getDisplayString(), field->getFontSize(),
                     placeholder ? dimmed(node.getColor()) : node.getColor(), node, state);
            break;
        }
        case NodeKind::Text: {
            const auto* text = static_cast<const ui::Text*>(&node);
            drawText(text->getString(), text->getFontSize(), node.getColor(), node, state,
                     text->isLeftAligned());
            break;
        }
        case NodeKind::ImageView: {
            const auto* image = static_cast<const ui::ImageView*>(&node);
            drawPictureNamed(image->getTextureName(), node, state);
            break;
        }
        case NodeKind::WebView: {
            const auto* web = static_cast<const ui::WebView*>(&node);
            // Without a size of its own the node has an empty box, which drawQuad() drops; the
            // address text is then placed by the anchor.
            fillBox(placeBox(node, {}), {255, 255, 255}, state);
            drawText(web->getURL(), 16, {40, 40, 40}, node, state);
            break;
        }
        case NodeKind::Layout: {
            const auto* panel = static_cast<const ui::Layout*>(&node);
            // The colour goes down first so that the background image covers it. An empty image
            // name resolves to no picture and draws nothing.
            if (panel->hasBackGroundColor()) {
                fillBox(placeBox(node, {}), panel->getBackGroundColor(), state);
            }
            drawPictureNamed(panel->getBackGroundImage(), node, state);
            break;
        }
        case NodeKind::Sprite: {
            const auto* sprite = static_cast<const Sprite*>(&node);
            drawPictureNamed(sprite->getPictureName(), node, state, {}, sprite->isFlippedX(),
                             sprite->isFlippedY());
            break;
        }
        case NodeKind::ProgressTimer: {
            const auto* timer = static_cast<const ProgressTimer*>(&node);
            const float p = std::clamp(timer->getPercentage() / 100.0f, 0.0f, 1.0f);
            if (p <= 0.0f)
                return;
            PicturePart part;
            // A bar shows the share of the picture that grows out of the midpoint along each axis
            // it changes; a radial timer is drawn whole while it has anything left.
            if (timer->getType() == ProgressTimer::Type::BAR) {
                // At 25 percent a midpoint of 0 shows 0 to 0.25 of the picture, 0.5 shows 0.375 to
                // 0.625 and 1 shows 0.75 to 1. Only whether a rate is above zero counts, not how
                // large it is; an axis without change keeps its full range.
                const Vec2 rate = timer->getBarChangeRate();
                const Vec2 mid = timer->getMidpoint();
                if (rate.x > 0)
                    part.u0 = mid.x * (1 - p), part.u1 = part.u0 + p;
                if (rate.y > 0)
                    part.v0 = mid.y * (1 - p), part.v1 = part.v0 + p;
            }
            drawPictureNamed(timer->getPicture(), node, state, part);
            break;
        }
        case NodeKind::Other:
            break;
    }
}

void SceneRenderer::drawPictureNamed(const std::string& name, const Node& node,
                                     const DrawState& state, PicturePart part, bool flipX,
                                     bool flipY) {
    const Picture picture = resolvePicture(name);
    if (!picture.valid()) {
        return;
    }
    // A node without a size gets the picture's pixel size taken as design units, so the picture
    // scales with the window like everything else.
    const Rect box = placeBox(
        node, {static_cast<float>(picture.rect.width), static_cast<float>(picture.rect.height)});
    drawPicture(picture, box, state, node.getColor(), part, flipX, flipY);
}

// Draws the part of a picture given by fractions, u from the left and v from the bottom, into the
// matching part of the box. The box always stands for the whole picture, so a partly filled bar is
// cut off and not squeezed.
void SceneRenderer::drawPicture(const Picture& picture, const Rect& box, const DrawState& state,
                                Color3B tint, PicturePart part, bool flipX, bool flipY) {
    SDL_Texture* texture = textureFor(picture.texture);
    if (!texture) {
        return;
    }
    const PixelRect& r = picture.rect;
    const int left = static_cast<int>(std::lround(part.u0 * r.width));
    const int right = static_cast<int>(std::lround(part.u1 * r.width));
    // Picture rows run downwards while v runs upwards, so the two v limits swap roles. For v from
    // 0 to 0.25 and a height of 40, top is 30 and bottom is 40: the lowest ten rows.
    const int top = static_cast<int>(std::lround((1 - part.v1) * r.height));
    const int bottom = static_cast<int>(std::lround((1 - part.v0) * r.height));
    const PixelRect source{r.x + left, r.y + top, right - left, bottom - top};
    // A very small part can round to no pixels at all: 1 percent of 40 pixels is 0.4, which
    // becomes 0, and nothing is drawn.
    if (source.width <= 0 || source.height <= 0) {
        return;
    }
    // Uses the unrounded fractions, so the quad on screen grows smoothly even though the source
    // moves in whole pixels.
    const Rect shown{box.origin.x + part.u0 * box.size.width,
                     box.origin.y + part.v0 * box.size.height, (part.u1 - part.u0) * box.size.width,
                     (part.v1 - part.v0) * box.size.height};
    drawQuad(texture, &source, shown, state, tint, flipX, flipY);
}

// Text is never stretched to the node: it keeps its natural size, centred in the node's box or
// placed by the anchor if there is none. Left alignment changes only x, so the text stays centred
// vertically.
void SceneRenderer::drawText(const std::string& text, float fontSize, Color3B colour,
                             const Node& node, const DrawState& state, bool leftAligned) {
    const TextPicture picture = textPicture(text, fontSize);
    if (!picture.texture) {
        return;
    }
    const Size natural = picture.designSize;
    Rect box = isEmpty(node.getContentSize()) ? placeBox(node, natural)
                                              : centreIn(placeBox(node, {}), natural);
    if (leftAligned && !isEmpty(node.getContentSize())) {
        box.origin.x = placeBox(node, {}).origin.x;
    }
    const PixelRect source{0, 0, picture.width, picture.height};
    drawQuad(picture.texture, &source, box, state, colour, false, false);
}

// A fill is the white pixel stretched over the box and tinted, so it takes the same route through
// the draw list as a picture and keeps its place in the order.
void SceneRenderer::fillBox(const Rect& box, Color3B colour, const DrawState& state) {
    if (SDL_Texture* white = whiteTexture()) {
        drawQuad(white, nullptr, box, state, colour, false, false);
    }
}

// Reduces a box under a transform to what SDL can draw: an upright rectangle, an angle about its
// centre and a flip. The angle follows the node's x axis alone, so a skewed node comes out as a
// rotated rectangle.
void SceneRenderer::drawQuad(SDL_Texture* texture, const PixelRect* source, const Rect& box,
                             const DrawState& state, Color3B tint, bool flipX, bool flipY) {
    const AffineTransform& t = state.toPixels;
    // The node's axes in pixels; a node that is not mirrored has a negative determinant here,
    // since the target's y points down.
    // Most nodes are neither rotated nor skewed: their axes' lengths need no square roots.
    const bool axisAligned = t.b == 0.0f && t.c == 0.0f;
    const float width = box.size.width * (axisAligned ? std::fabs(t.a) : std::hypot(t.a, t.b));
    const float height = box.size.height * (axisAligned ? std::fabs(t.d) : std::hypot(t.c, t.d));
    // Drops quads scaled down to nothing and, through the negated test, sizes that are NaN.
    if (!(width > 0.0f) || !(height > 0.0f)) {
        return;
    }
    // With the usual a = 1, d = -1 the product is -1: not mirrored. A node scaled by -1 in x has a
    // = -1, d = -1 and the product 1; it gets an angle of 180 degrees plus a vertical flip, which
    // together make a horizontal mirror image.
    const bool mirrored = t.a * t.d - t.b * t.c > 0;
    const Vec2 centre =
        t.apply({box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2});
    // The plain case yields exactly 0.0, which submitDrawList() compares against to choose the
    // cheaper copy call.
    const double angle =
        t.b == 0.0f && t.a >= 0.0f ? 0.0 : std::atan2(t.b, t.a) * 180.0 / std::numbers::pi;
    const SDL_FRect target{centre.x - width / 2, centre.y - height / 2, width, height};
    int flip = SDL_FLIP_NONE;
    if (flipX)
        flip |= SDL_FLIP_HORIZONTAL;
    // A vertical flip asked for on a mirrored node cancels out, hence the inequality instead of a
    // second toggle.
    if (flipY != mirrored)
        flip |= SDL_FLIP_VERTICAL;

    DrawCommand command;
    command.texture = texture;
    command.wholeTexture = source == nullptr;
    if (source)
        command.source = {source->x, source->y, source->width, source->height};
    command.target = target;
    command.angle = angle;
    command.flip = flip;
    command.tint = tint;
    command.alpha = static_cast<uint8_t>(std::lround(state.alpha * 255.0f));
    command.clip = state.clip;
    drawList_.push_back(command);
}

// Answers from the per-frame map where it can. Names without a picture are stored there too, so
// many nodes sharing a missing name cost one lookup a frame.
SceneRenderer::Picture SceneRenderer::resolvePicture(const std::string& name) {
    if (name.empty()) {
        return {};
    }
    // The caches change only between frames (loads complete on the main thread), so one
    // lookup per name and frame serves every node that shows that picture.
    if (const auto it = framePictures_.find(name); it != framePictures_.end()) {
        return it->second;
    }
    Picture picture = lookUpPicture(name);
    framePictures_.emplace(name, picture);
    return picture;
}

// A sprite frame takes precedence over a texture of the same name, and a file is loaded only when
// both caches come up empty.
SceneRenderer::Picture SceneRenderer::lookUpPicture(const std::string& name) {
    if (SpriteFramePtr frame = SpriteFrameCache::instance().getSpriteFrameByName(name)) {
        return {frame->texture, frame->rect};
    }
    TextureCache& cache = TextureCache::instance();
    TexturePtr texture = cache.getTextureForKey(name);
    // Only the load is held back by missing_, so a bad name is tried and logged once. The cache is
    // still asked first, so a texture that gets there by another way is picked up.
    if (!texture && !missing_.contains(name)) {
        texture = cache.addImage(name);
        if (!texture) {
            log("Renderer: no picture \"%s\"", name.c_str());
            missing_.insert(name);
        }
    }
    if (!texture) {
        return {};
    }
    return {texture, {0, 0, texture->width, texture->height}};
}

// Returns the SDL copy of an engine texture, uploading it on first use. The result belongs to
// pictures_ and may be null; callers must not destroy it.
SDL_Texture* SceneRenderer::textureFor(const TexturePtr& texture) {
    if (!texture) {
        return nullptr;
    }
    auto it = pictures_.find(texture.get());
    if (it != pictures_.end()) {
        // The address may belong to a new texture that replaced a released one.
        if (it->second.source.lock() == texture) {
            return it->second.texture;
        }
        if (it->second.texture)
            SDL_DestroyTexture(it->second.texture);
        pictures_.erase(it);
    }
    CachedPicture cached;
    // The source is held weakly, so this cache does not keep the engine's texture alive and
    // forgetUnused() can tell when it has gone.
    cached.source = texture;
    // Sides are clamped to zero before the conversion, so a negative one cannot wrap to a huge
    // size. A 20 x 10 texture must bring 800 bytes; with fewer, the upload below would read past
    // the end of the buffer.
    const size_t expected = static_cast<size_t>(std::max(texture->width, 0)) *
                            static_cast<size_t>(std::max(texture->height, 0)) * 4;
    if (texture->width > 0 && texture->height > 0 && texture->pixels.size() == expected) {
        cached.texture =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                              texture->width, texture->height);
        if (cached.texture) {
            SDL_UpdateTexture(cached.texture, nullptr, texture->pixels.data(), texture->width * 4);
            SDL_SetTextureBlendMode(cached.texture, SDL_BLENDMODE_BLEND);
        } else {
            log("Renderer: cannot upload \"%s\" (%d x %d): %s", texture->key.c_str(),
                texture->width, texture->height, SDL_GetError());
        }
    }
    // A picture that cannot be uploaded is remembered too, so it is not retried every frame.
    return pictures_.emplace(texture.get(), cached).first->second.texture;
}

// Opens the fonts on first use and remembers a failure, so the files are not searched for on every
// text. Null means the bitmap face is to be used.
TrueTypeText* SceneRenderer::fonts() {
    if (!fontsTried_) {
        fontsTried_ = true;
        fonts_ = TrueTypeText::open(textFontPaths());
        // Shared by all renderers of the process, so the message appears once even if captures
        // create a renderer each time.
        static std::atomic<bool> told{false};
        if (!fonts_ && !told.exchange(true)) {
            log("Renderer: no font file opened; texts use the built-in bitmap face");
        }
    }
    return fonts_.get();
}

// Pictures are kept by text and pixel size, so a new window scale leads to new ones while the old
// age out. The bitmap face uses 0 as the size for all fonts: one picture serves every size and is
// scaled when drawn.
SceneRenderer::TextPicture SceneRenderer::textPicture(const std::string& text, float fontSize) {
    TrueTypeText* faces = fonts();
    const int pixelSize = faces ? textPixelSize(fontSize, textScale_) : 0;
    if (faces && pixelSize == 0) {
        return {};  // no size, or a degenerate scale: nothing to see
    }
    auto it = texts_.find({text, pixelSize});
    if (it == texts_.end()) {
        const GlyphBitmap bitmap = faces ? faces->rasterize(text, pixelSize) : rasterizeText(text);
        CachedText cached;
        // A text without pixels is cached with a null texture, so it is not rasterized again each
        // frame; callers test the texture before drawing.
        if (bitmap.width > 0 && bitmap.height > 0) {
            cached.texture =
                SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                  bitmap.width, bitmap.height);
            if (cached.texture) {
                SDL_UpdateTexture(cached.texture, nullptr, bitmap.pixels.data(), bitmap.width * 4);
                SDL_SetTextureBlendMode(cached.texture, SDL_BLENDMODE_BLEND);
                // Bitmap cells are blown up and must stay crisp; TrueType pictures are drawn
                // near their own size, where smoothing hides sub-pixel placement.
                SDL_SetTextureScaleMode(cached.texture,
                                        faces ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
            }
        }
        cached.width = bitmap.width;
        cached.height = bitmap.height;
        it = texts_.emplace(std::pair{text, pixelSize}, cached).first;
    }
    // Stamped on hits as well as on new entries; without it a text shown continuously would be
    // thrown out and rebuilt.
    it->second.lastUsed = frame_;
    TextPicture picture{it->second.texture, it->second.width, it->second.height, {}};
    if (faces) {
        // Drawn at the font size times the window scale: one picture pixel per target pixel.
        const float perPixel = fontSize / static_cast<float>(pixelSize);
        // Size 24 at scale 1.5 is rasterized at 36 pixels, so a picture 90 pixels wide measures 60
        // units and covers 90 pixels again. Dividing by the clamped size keeps the layout right at
        // the limits too: size 2 rasterized at 4 is shown at half size.
        picture.designSize = {picture.width * perPixel, picture.height * perPixel};
    } else {
        picture.designSize = bitmapTextSize(fontSize, picture.width, picture.height);
    }
    return picture;
}

// Created on first use and kept until the destructor. After a failed creation the next call tries
// again, and fillBox() draws nothing in the meantime.
SDL_Texture* SceneRenderer::whiteTexture() {
    if (!white_) {
        const uint8_t pixel[4] = {255, 255, 255, 255};
        white_ =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 1, 1);
        if (white_) {
            SDL_UpdateTexture(white_, nullptr, pixel, 4);
            SDL_SetTextureBlendMode(white_, SDL_BLENDMODE_BLEND);
        }
    }
    return white_;
}

// Destroys textures that queued commands may still point to, so it must not run between building
// and submitting a list.
void SceneRenderer::forgetUnused() {
    for (auto it = pictures_.begin(); it != pictures_.end();) {
        if (it->second.source.expired()) {
            if (it->second.texture)
                SDL_DestroyTexture(it->second.texture);
            it = pictures_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = texts_.begin(); it != texts_.end();) {
        // A text last used in frame 10 survives frame 130 and goes in frame 131. The sum is on the
        // left so that the unsigned counter cannot wrap below zero in the first frames.
        if (it->second.lastUsed + kTextKeepFrames < frame_) {
            if (it->second.texture)
                SDL_DestroyTexture(it->second.texture);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine

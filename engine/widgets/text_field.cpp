/*
 * Edits UTF-8 text by whole characters and ties one field at a time to the keyboard through a
 * shared weak pointer. insertText and deleteBackward work only while attached. The type and close
 * calls wrap the plain ones and then tell the single keyboard listener, so programmatic edits go
 * unreported there.
 */
#include "engine/widgets/text_field.h"

#include <algorithm>

namespace engine::ui {
namespace {

bool isContinuation(unsigned char c) {
    // UTF-8 continuation bytes have the form 10xxxxxx; any other byte starts a character.
    return (c & 0xC0) == 0x80;
}

// The byte length of the first `characters` characters of s.
size_t prefixBytes(std::string_view s, size_t characters) {
    size_t bytes = 0;
    size_t seen = 0;
    while (bytes < s.size()) {
        if (!isContinuation(static_cast<unsigned char>(s[bytes]))) {
            // Stopping only at a starting byte keeps the last character whole: for "aéb" and 2
            // characters the result is 3 bytes, as é takes two.
            if (seen == characters) {
                break;
            }
            ++seen;
        }
        ++bytes;
    }
    return bytes;
}

// The keyboard serves one field at a time.
std::weak_ptr<TextField>& attachedField() {
    // Weak, so the slot does not keep a closed screen's field alive.
    static std::weak_ptr<TextField> field;
    return field;
}

}  // namespace

size_t utf8Length(std::string_view s) {
    return static_cast<size_t>(std::count_if(
        s.begin(), s.end(), [](char c) { return !isContinuation(static_cast<unsigned char>(c)); }));
}

TextField::TextField() {
    setTouchEnabled(true);
}

std::shared_ptr<TextField> TextField::create(const std::string& placeholder,
                                             const std::string& font, float size) {
    auto field = create();
    field->setPlaceHolder(placeholder);
    field->setFontName(font);
    field->setFontSize(size);
    return field;
}

void TextField::setMaxLength(int characters) {
    // Kept non-negative because it is later cast to size_t. Text already in the field is not
    // shortened here.
    maxLength_ = std::max(0, characters);
}

void TextField::setString(std::string_view text) {
    if (maxLengthEnabled_) {
        text = text.substr(0, prefixBytes(text, static_cast<size_t>(maxLength_)));
    }
    text_.assign(text);
}

std::string TextField::getDisplayString() const {
    if (text_.empty()) {
        return placeholder_;
    }
    if (!password_) {
        return text_;
    }
    std::string masked;
    // One mask per character, not per byte, so "é" shows a single mask.
    for (size_t i = utf8Length(text_); i > 0; --i) {
        masked += mask_;
    }
    return masked;
}

std::string TextField::describeText() const {
    if (password_) {
        return text_.empty() ? placeholder_ : getDisplayString();
    }
    return getDisplayString();
}

void TextField::attachWithIME() {
    if (attached_) {
        return;
    }
    // The previous field detaches first, so its DETACH_WITH_IME comes before this field's
    // ATTACH_WITH_IME.
    if (auto previous = attachedField().lock(); previous && previous.get() != this) {
        previous->detachWithIME();
    }
    attached_ = true;
    // shared_from_this needs the field to be owned by a shared_ptr.
    attachedField() = std::static_pointer_cast<TextField>(shared_from_this());
    emitEvent(EventType::ATTACH_WITH_IME);
}

void TextField::detachWithIME() {
    if (!attached_) {
        return;
    }
    attached_ = false;
    // The slot is cleared only if it still names this field.
    if (attachedField().lock().get() == this) {
        attachedField().reset();
    }
    emitEvent(EventType::DETACH_WITH_IME);
}

// A line break is the keyboard's return key: it ends the input.
bool TextField::insertText(std::string_view utf8) {
    if (!attached_) {
        return false;
    }
    const size_t lineEnd = utf8.find('\n');
    const bool returnPressed = lineEnd != std::string_view::npos;
    std::string_view piece = utf8.substr(0, lineEnd);
    if (maxLengthEnabled_) {
        const size_t have = utf8Length(text_);
        // The text may already exceed a limit set later; without this test the unsigned
        // subtraction would wrap.
        const size_t room =
            have >= static_cast<size_t>(maxLength_) ? 0 : static_cast<size_t>(maxLength_) - have;
        // With a limit of 5 and "abcd" in the field, "éf\nx" adds just "é", then the line break
        // detaches; the "x" is dropped.
        piece = piece.substr(0, prefixBytes(piece, room));
    }
    if (!piece.empty()) {
        text_.append(piece);
        emitEvent(EventType::INSERT_TEXT);
    }
    if (returnPressed) {
        detachWithIME();
    }
    // True means the field was attached, even if no character fitted.
    return true;
}

namespace {

TextField::KeyboardListener& keyboardListener() {
    static TextField::KeyboardListener listener;
    return listener;
}

}  // namespace

void TextField::setKeyboardListener(KeyboardListener listener) {
    keyboardListener() = std::move(listener);
}

bool TextField::typeText(std::string_view utf8) {
    if (!insertText(utf8)) {
        return false;
    }
    if (keyboardListener()) {
        // The listener gets the input as typed, not the part that fitted. A line break that closes
        // the keyboard is reported within this Insert, without a separate Close.
        keyboardListener()(*this, KeyboardInput::Insert, utf8);
    }
    return true;
}

bool TextField::typeBackspace() {
    if (!deleteBackward()) {
        return false;
    }
    if (keyboardListener()) {
        keyboardListener()(*this, KeyboardInput::DeleteBackward, {});
    }
    return true;
}

void TextField::closeKeyboard() {
    if (!attached_) {
        return;
    }
    detachWithIME();
    if (keyboardListener()) {
        keyboardListener()(*this, KeyboardInput::Close, {});
    }
}

void TextField::clearTyped() {
    // Unlike the other keyboard calls, this one works on a detached field too.
    setString("");
    if (keyboardListener()) {
        keyboardListener()(*this, KeyboardInput::Clear, {});
    }
}

bool TextField::deleteBackward() {
    if (!attached_ || text_.empty()) {
        return false;
    }
    size_t cut = text_.size() - 1;
    // Steps back to the character's first byte: in "aé" cut goes from 2 to 1, and erasing from
    // there leaves "a".
    while (cut > 0 && isContinuation(static_cast<unsigned char>(text_[cut]))) {
        --cut;
    }
    text_.erase(cut);
    emitEvent(EventType::DELETE_BACKWARD);
    return true;
}

void TextField::onReleased() {
    attachWithIME();
}

std::shared_ptr<Node> TextField::cloneSelf() const {
    auto copy = std::make_shared<TextField>(*this);
    // The shared slot names only the original, so a copied true would make attachWithIME return
    // early.
    copy->attached_ = false;
    return copy;
}

void TextField::emitEvent(EventType type) {
    if (eventCallback_) {
        EventCallback callback = eventCallback_;
        callback(this, type);
    }
}

}  // namespace engine::ui

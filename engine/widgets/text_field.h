#pragma once
// An editable line of text. A tap attaches the keyboard (ATTACH_WITH_IME); typed text is
// inserted (INSERT_TEXT) up to the maximum length, counted in characters; backspace removes
// one character (DELETE_BACKWARD); detaching reports DETACH_WITH_IME. In password mode the
// shown text is a mask, and describeText() (screen dumps) never reveals the text.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/widgets/widget.h"

namespace engine::ui {

class TextField : public Widget {
public:
    enum class EventType { ATTACH_WITH_IME, DETACH_WITH_IME, INSERT_TEXT, DELETE_BACKWARD };
    using EventCallback = std::function<void(Node* sender, EventType type)>;

    TextField();
    static std::shared_ptr<TextField> create() { return engine::create<TextField>(); }
    static std::shared_ptr<TextField> create(const std::string& placeholder,
                                             const std::string& font, float size);
    const char* typeName() const override { return "TextField"; }

    // Replaces the text (cut to the maximum length when one is set).
    void setString(std::string_view text);
    const std::string& getString() const { return text_; }
    // The text as shown: the mask in password mode, the placeholder when empty.
    std::string getDisplayString() const;
    void setPlaceHolder(std::string text) { placeholder_ = std::move(text); }
    const std::string& getPlaceHolder() const { return placeholder_; }
    void setMaxLengthEnabled(bool on) { maxLengthEnabled_ = on; }
    bool isMaxLengthEnabled() const { return maxLengthEnabled_; }
    void setMaxLength(int characters);
    int getMaxLength() const { return maxLength_; }
    void setPasswordEnabled(bool on) { password_ = on; }
    bool isPasswordEnabled() const { return password_; }
    void setPasswordStyleText(std::string mask) { mask_ = std::move(mask); }
    void setFontSize(float size) { fontSize_ = size; }
    float getFontSize() const { return fontSize_; }
    void setFontName(std::string font) { font_ = std::move(font); }
    const std::string& getFontName() const { return font_; }
    void setTextColor(Color3B c) { setColor(c); }

    // Keyboard input (the platform's IME, or tests).
    void attachWithIME();
    void detachWithIME();
    bool isAttachedWithIME() const { return attached_; }
    // Inserts at the end; characters past the maximum length are dropped. False when not
    // attached.
    bool insertText(std::string_view utf8);
    bool deleteBackward();

    // The player's keyboard (the window's, a phone's, an automation script's): the same as
    // insertText, deleteBackward, detachWithIME and setString(""), each told to the keyboard
    // listener when it took effect (a session recording keeps them). Programs that set a
    // field's text use the calls above, which nobody is told of.
    enum class KeyboardInput { Insert, DeleteBackward, Close, Clear };
    using KeyboardListener =
        std::function<void(const TextField& field, KeyboardInput input, std::string_view text)>;
    static void setKeyboardListener(KeyboardListener listener);
    bool typeText(std::string_view utf8);
    bool typeBackspace();
    void closeKeyboard();
    void clearTyped();

    void addEventListener(EventCallback callback) { eventCallback_ = std::move(callback); }

    std::string describeText() const override;

protected:
    // A copy starts without the keyboard.
    std::shared_ptr<Node> cloneSelf() const override;
    void onReleased() override;

private:
    void emitEvent(EventType type);

    std::string text_;
    std::string placeholder_;
    std::string font_;
    std::string mask_ = "*";
    float fontSize_ = 20;
    int maxLength_ = 0;
    bool maxLengthEnabled_ = false;
    bool password_ = false;
    bool attached_ = false;
    EventCallback eventCallback_;
};

// Number of UTF-8 characters in a string (a broken sequence counts one per byte).
size_t utf8Length(std::string_view s);

}  // namespace engine::ui

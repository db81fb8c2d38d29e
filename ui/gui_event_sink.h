#pragma once
// CGuiEventSink: what the dialogs need of the controller above them: a GUI event raised by a
// message-box button, input given back, and the screen now shown (told when a popup closes).
// The main controller implements it and installs itself; ui/ reaches it only through here.

class CUI_Base;

class CGuiEventSink {
public:
    // A message-box button's event: the id, a second value the controller ignores, and the
    // context the box was opened with.
    virtual void OnGUIEvent(int id, int unused, void* context) = 0;
    // Resumes (true) or pauses (false) every touch listener of the screens and popups.
    virtual void SetInputEnable(bool enable) = 0;
    // The screen now shown; null between screens.
    virtual CUI_Base* GetCurrentScene() const = 0;

protected:
    ~CGuiEventSink() = default;
};

// The installed sink; null before the controller exists and after it is gone. Main thread.
CGuiEventSink* guiEventSink();
void setGuiEventSink(CGuiEventSink* sink);

#pragma once
// The main window's description: the window's own properties and, in their
// declared order, every control's class, name, position and size in the
// client area, caption or text, tab order and event. Form1Window is built
// from this table alone; no position, text or order lives anywhere else but
// the fields' labels, which the table of the quantities holds.

#include <span>

namespace demarre {

enum class ControlClass { Label, Edit, Button, StatusBar };

// The handlers of TForm1 an event can run.
enum class Handler { None, FormActivate, Button1Click, Button2Click, Button3Click, Button4Click };

struct ControlDescription {
    ControlClass Class;
    const char* Name;
    // Pixels in the client area at 96 dots per inch. A label sizes itself to
    // its caption, so its width and height are only the designed ones; the
    // status bar is docked at the bottom over the whole width.
    int Left, Top, Width, Height;
    const char* Text;  // caption or text, UTF-8
    int TabOrder;      // position in the Tab sequence; -1 for none
    Handler OnClick;
    bool Bold;  // the window's font in bold instead of plain
    // Labels: the field they name. "Clear" buttons: the field they clear.
    const char* Field;
};

struct WindowDescription {
    const char* Name;
    const char* Caption;
    int Left, Top;                  // outer frame, on the screen
    int ClientWidth, ClientHeight;  // the area inside the frame
    Handler OnActivate;
    std::span<const ControlDescription> Controls;
};

const WindowDescription& Form1Description();

}  // namespace demarre

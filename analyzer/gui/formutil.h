// Small pieces every window of the analyzer uses.
#pragma once

#include <QRect>
#include <QString>
#include <filesystem>
#include <functional>
#include <string>

class QKeyEvent;
class QLineEdit;
class QScreen;
class QWidget;

namespace analyzer {

// A modal box with the program's title, the text and an OK button, centred
// on its window (on the screen when there is none).
void ShowMessage(QWidget* window, const QString& text);

// A question box with the program's title, the text and two buttons, yes
// (the default) and no, centred on its window as ShowMessage's: true when
// the user chose yes.
bool Ask(QWidget* window, const QString& text, const QString& yes, const QString& no);

// Moves window so that its centre is the centre of over (of the primary
// screen's available area when over is null), by their outer sizes, and
// keeps it inside the available area of that screen: a window larger than
// the area is made smaller (down to its minimum size) and scrolls inside.
void CentreOn(QWidget* window, const QWidget* over);

// Keeps the window inside the available area of the screen (the primary
// one when null), with the frame it has or will have: a window larger than
// the area is made smaller (down to its minimum size), one that stands out
// of it is moved in.
void KeepOnScreen(QWidget* window, const QScreen* screen);

// The frame moved, and made smaller where it is larger, so that it lies
// inside area (its top left corner stays inside when it is larger still).
QRect PlaceInside(QRect frame, const QRect& area);

// What the window system's frame adds to the window's size: as it is once
// the window is shown in a frame, or, before that, the frame the windows were
// designed with (27 pixels of caption and borders, 4 pixels of border on
// each side) so that a window placed before it is mapped still fits.
QSize FrameSize(const QWidget* window);

// A number box whose entry the window may refuse: why (empty when the
// entry is taken) becomes the box's tooltip, and is shown beside the box at
// once while it has the focus.
void TellRefusal(QLineEdit* edit, const std::string& why);

// Esc with none of Shift, Ctrl and Alt and no mouse button held: a maximised
// window is shown normal, any other maximised. True when the key was Esc
// handled so.
bool ToggleMaximizedOnEsc(QWidget* window, const QKeyEvent* event);

// The form sees key presses before its controls: onKey runs for every key
// press aimed at the form or at one of its child widgets existing now, and
// consumes the key when it returns true. A popup of the form (its popup
// menu, the list of a combo box) keeps its keys: Esc closes it and does
// nothing else. Enter or Return on a push button that has the focus presses
// it, in every window, as Space does.
void InstallKeyPreview(QWidget* form, std::function<bool(QKeyEvent*)> onKey);

// The window's outer height, which the resize rules of the windows are
// written for: its height with the frame the window system draws, or, where
// it draws no caption (no window manager), with the frame the windows were
// designed with (27 pixels of caption and borders), so that the designed
// layout holds either way.
int OuterHeight(const QWidget* window);

// A window's own settings file, saved as the user changes a control: a save
// that fails is told once, until a save works again, so that the controls
// stay usable while the user types.
class SettingsSaveNotice {
  public:
    // saved: whether the save of file just worked.
    void Report(QWidget* window, bool saved, const std::filesystem::path& file);

  private:
    bool shown_ = false;
};

// Puts UTF-8 text on the clipboard.
void SetClipboardText(const std::string& text);

// The font the windows are designed for: "MS Sans Serif", 11 pixels (the
// system's sans-serif face stands in where that face is missing).
void SetDesignFont(QWidget* form);

}  // namespace analyzer

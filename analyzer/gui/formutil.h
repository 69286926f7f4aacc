// Small pieces every window of the analyzer uses.
#pragma once

#include <QRect>
#include <QString>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class QColor;
class QKeyEvent;
class QLabel;
class QPalette;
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

// Where a window of outer size `outer` opens beside the main window
// (`mainFrame`, outer): right of it, or left of it where there is more room
// there, moved inside area as far as needed (over the main window where the
// area is too narrow for both). A place whose top left corner is that of
// another window (`others`, their frames) is cascaded 30 pixels down and
// right until it is no longer, made smaller where the area ends (down to
// `minimum`, outer).
QRect PlaceBeside(QSize outer, const QRect& mainFrame, const QRect& area,
                  const std::vector<QRect>& others, QSize minimum = {});

// PlaceBeside for a window beside main, among the other shown windows of
// the program, on main's screen.
void PlaceBesideMain(QWidget* window, const QWidget* main);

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

// --- Colours that follow the palette ----------------------------------------------

// Whether the palette's window colour is dark (a dark desktop theme).
bool IsDark(const QPalette& palette);

// The red of refused entries and error texts, chosen for contrast against
// background: a dark red on a light background, a light red on a dark one.
QColor ErrorColour(const QColor& background);
// The contrast ratio of two colours (1 to 21), by their relative luminance.
double ContrastRatio(const QColor& a, const QColor& b);

// A label in the error colour of its palette's window background, kept so
// when the palette changes.
void ShowAsError(QLabel* label);

// A dark palette for the Fusion style (DRAVIX_PALETTE=dark): the desktop's
// dark theme where the platform gives none.
QPalette DarkPalette();

}  // namespace analyzer

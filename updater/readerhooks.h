// The ZIP reader's two hooks as the updater answers them: the message pump
// (the window stays responsive during a long extraction) and the abort key
// (Escape held down stops the extraction).
#pragma once

#include <QObject>

#include "frame.h"

namespace updater {

// Whether Escape is held down now, kept by an application-wide event filter:
// a press of Escape sets it, a release that is no auto-repeat clears it, and
// so does the application leaving the active state (the release would go to
// another program). It never consumes an event.
class EscapeKeyState : public QObject {
  public:
    explicit EscapeKeyState(QObject* parent = nullptr);
    ~EscapeKeyState() override;
    bool IsDown() const { return down_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool down_ = false;
};

// The pump (process every pending event, user input included) and the abort
// key (EscapeKeyState) that the updater's extractions run with, for as long
// as it lives (ZipArchiveReader takes them from CurrentReaderHooks); without
// one, extractions run without hooks. The updater has one window and so one
// of these.
class ReaderHooks {
  public:
    ReaderHooks();
    ~ReaderHooks();
    ReaderHooks(const ReaderHooks&) = delete;
    ReaderHooks& operator=(const ReaderHooks&) = delete;

    const zip::ReaderHooks& Hooks() const { return hooks_; }

  private:
    EscapeKeyState escape_;
    zip::ReaderHooks hooks_;
};

// The hooks of the living ReaderHooks (the last one made), or nullptr.
const zip::ReaderHooks* CurrentReaderHooks();

}  // namespace updater

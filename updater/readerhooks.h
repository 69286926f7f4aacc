// The ZIP reader's two hooks as the updater answers them: the message pump
// (the window stays responsive during a long extraction) and the abort key
// (Escape held down stops the extraction).
#pragma once

#include <QObject>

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

// Installs the pump (process every pending event, user input included) and
// the abort key (EscapeKeyState) into the reader for as long as it lives;
// the reader's defaults come back afterwards.
class ReaderHooks {
  public:
    ReaderHooks();
    ~ReaderHooks();
    ReaderHooks(const ReaderHooks&) = delete;
    ReaderHooks& operator=(const ReaderHooks&) = delete;

  private:
    EscapeKeyState escape_;
};

}  // namespace updater

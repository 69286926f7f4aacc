// The updater's window: pick a game, check the URL and the member mask,
// press "Update". The run downloads the game's archive, lists its members,
// extracts the result file, converts it, keeps the old draw file under its
// backup name and tells every running analyzer to reload. A status line at
// the bottom shows the run's progress, and otherwise the game's last
// update; "Update" becomes "Cancel" during a run, and Escape does the same.
//
// While another updater (a cron run) updates the same data folder, a
// click on "Update" waits for it the settings' lockWaitSeconds, the status
// line reading "Waiting for another update of this folder to end" and
// "Cancel" working; then the run goes on, or, when the other one is still
// running, the message "Another update of this folder is running" says so
// and nothing is changed. The boxes of a run (its messages and notes) are
// shown once the run is over and has let go of the folder's lock, one after
// the other; the window is then as between runs. A settings file that
// cannot be read is told once
// the window shows; a save of the settings that fails is told once, until
// one works again.
//
// Controls carry their form-design names as objectName ("Edit1_url",
// "RadioGroup1", ...), the new status line "Label_status" and
// "ProgressBar_run".
#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/notify/notification.h"
#include "updater/core/settings.h"
#include "updater/core/updaterun.h"
#include "updater/gui/httpclient.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace updater {

class CaptionStrip;
class RadioGroup;

struct UpdaterSetup {
    // The folder of the program file: every file of a run lives there.
    std::filesystem::path programFolder;
    // The settings as read at start (with a command-line base URL applied).
    Settings settings;
    // Where the "Format 2" choice and the last updates are remembered.
    QString settingsPath;
    // Why the settings file could not be read (LoadSettings), shown once
    // the window is up; empty: nothing to say.
    std::string settingsWarning;
};

class UpdaterWindow : public QWidget, private RunHost {
    Q_OBJECT
  public:
    UpdaterWindow(UpdaterSetup setup, ArchiveReader& reader, QWidget* parent = nullptr);
    ~UpdaterWindow() override;

    // The initial settings: game 0, "Format 2" hidden.
    void FormCreate();
    // Applies the game table (and the settings' own URL and mask) for the
    // selected game.
    void RadioGroup1Click();
    // The update run; its outcome is kept for LastRunOutcome.
    void RunUpdate();
    // Sends the update notification for the selected game and waits for
    // every running analyzer to reload.
    void NotifyAnalyzers() override;

    bool IsRunning() const { return running_; }
    std::optional<RunOutcome> LastRunOutcome() const { return lastOutcome_; }
    std::optional<common::NotifyOutcome> LastNotifyOutcome() const { return lastNotify_; }
    // The games of the user's own that have a source, after the operator
    // games in the selector (items 4 and on).
    const std::vector<const common::Game*>& SourceGames() const { return sourceGames_; }
    // The selected game's archive name and draw file name.
    const std::string& ArchiveName() const { return archiveName_; }
    const std::string& DrawFileName() const { return drawFileName_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void UpdateOrCancelClick();
    void RequestStop();
    void ShowIdleStatus();
    // Tells a failed save of the settings once, until a save works again.
    void ReportSettingsSave(bool saved, const std::string& error);
    // A message box, modal, centred on this window; the button pressed.
    int ExecCentred(QMessageBox::Icon icon, const QString& text,
                    QMessageBox::StandardButtons buttons);

    // RunHost: what the run asks of the window.
    void ShowMessage(const std::string& text) override;
    void ClearMemberNames() override;
    void AddMemberName(const std::string& name) override;
    std::string UrlText() override;
    std::string MaskText() override;
    bool Format2Checked() override;
    void Progress(RunStage stage, int64_t done, int64_t total) override;
    bool StopRequested() override { return stopRequested_; }
    void KeepResponsive() override;
    int UnansweredAnalyzers() override { return lastNotify_ ? lastNotify_->unanswered : 0; }

    UpdaterSetup setup_;
    ArchiveReader& reader_;
    QtHttpClient http_;
    std::string archiveName_;
    std::string drawFileName_;
    common::GameRegistry games_;                    // the games file's, at start
    std::vector<const common::Game*> sourceGames_;  // those with a source
    // The selected game of the user's own; null for an operator game.
    const common::Game* SelectedSourceGame() const;

    CaptionStrip* caption_;      // "xpWindow1"
    QLabel* archiveLabel_;       // "Label1"
    QListWidget* memberList_;    // "ListBox1"
    QLabel* urlLabel_;           // "Label2"
    QLineEdit* urlEdit_;         // "Edit1_url"
    QLabel* maskLabel_;          // "Label3"
    QLineEdit* maskEdit_;        // "Edit2_mask"
    RadioGroup* gameGroup_;      // "RadioGroup1"
    QPushButton* updateButton_;  // "xpButton_Update"; "Cancel" during a run
    QCheckBox* format2Check_;    // "xpCheckBox_dravix"
    QPushButton* closeButton_;   // "xpButton_Close"
    QLabel* statusLabel_;        // "Label_status"
    QProgressBar* progressBar_;  // "ProgressBar_run"

    bool running_ = false;
    bool stopRequested_ = false;
    bool closeAfterRun_ = false;
    QPointer<QMessageBox> closeQuestion_;  // "Stop the update and close?" while it waits
    std::vector<std::string> runTexts_;    // the run's messages, shown once it is over
    bool settingsSaveFailureShown_ = false;
    bool shownBefore_ = false;
    RunStage stage_ = RunStage::Downloading;
    std::optional<RunOutcome> lastOutcome_;
    std::optional<common::NotifyOutcome> lastNotify_;
};

}  // namespace updater

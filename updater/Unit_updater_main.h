// The updater's window: pick a game, check the URL and the member mask,
// press "Update". The run downloads the game's archive, lists its members,
// extracts the result file, keeps the old draw file under its backup name,
// converts the new one and tells every running analyzer to reload.
#pragma once

#include <QWidget>
#include <filesystem>
#include <optional>
#include <string>

#include "httpclient.h"
#include "notification.h"
#include "readerhooks.h"
#include "updaterun.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace updater {

class CaptionStrip;
class RadioGroup;

struct UpdaterSettings {
    // The folder of the program file: every file of a run lives there.
    std::filesystem::path programFolder;
    // The archives' base URL (the operator's "/main/" folder, or the first
    // command-line argument).
    std::string baseUrl;
};

class TForm_updater : public QWidget, private RunHost {
    Q_OBJECT
  public:
    TForm_updater(UpdaterSettings settings, ArchiveReader& reader, QWidget* parent = nullptr);
    ~TForm_updater() override;

    // The initial settings: game 0, "Format 2" hidden (and checked).
    void FormCreate();
    // Applies the game table for the selected game.
    void RadioGroup1Click();
    // The update run; its outcome is kept for LastRunOutcome.
    void RunUpdate();
    // Sends the update notification for the selected game and waits for
    // every running analyzer to reload.
    void NotifyAnalyzers() override;

    bool IsRunning() const { return running_; }
    std::optional<RunOutcome> LastRunOutcome() const { return lastOutcome_; }
    std::optional<common::NotifyOutcome> LastNotifyOutcome() const { return lastNotify_; }

    // Fields of the form design.
    std::string ArchiveName;
    std::string DrawFileName;

    // Controls, by their names in the form design.
    CaptionStrip* xpWindow1;
    QLabel* Label1;
    QListWidget* ListBox1;
    QLabel* Label2;
    QLineEdit* Edit1_url;
    QLabel* Label3;
    QLineEdit* Edit2_mask;
    RadioGroup* RadioGroup1;
    QPushButton* xpButton_Update;
    QCheckBox* xpCheckBox_dravix;
    QPushButton* xpButton_Close;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void xpButton_UpdateClick();
    void xpButton_CloseClick();

    // RunHost: what the run asks of the window.
    void ShowMessage(const std::string& text) override;
    void ClearMemberNames() override;
    void AddMemberName(const std::string& name) override;
    std::string UrlText() override;
    std::string MaskText() override;
    bool Format2Checked() override;

    UpdaterSettings settings_;
    ArchiveReader& reader_;
    QtHttpClient http_;
    ReaderHooks hooks_;
    bool running_ = false;
    std::optional<RunOutcome> lastOutcome_;
    std::optional<common::NotifyOutcome> lastNotify_;
};

}  // namespace updater

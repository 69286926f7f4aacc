// The "Wheels" tab of the "Tickets" window: a wheel (wheels.h) over the
// numbers the player chooses, typed as a list ("1-10, 14") or clicked on a
// grid of 1..n; tickets of k numbers (the game's at first) and the
// guarantee T if M. "Generate" searches on a thread of its own with a
// progress bar, the best size so far and "Cancel"; the result's size stands
// beside the lower bound, and its coverage of the game's draws (how many
// share exactly j numbers with the best ticket) beneath. "Open..." loads a
// tickets file as the wheel, "Verify" checks the wheel shown over every set
// of M of its numbers, "Save..." writes it as a tickets file that "Check"
// opens. The tab says that a wheel changes no ticket's chance.
//
// It knows the game only as k and n (SetGame), never a default one.
#pragma once

#include <QWidget>
#include <atomic>
#include <cstdint>
#include <vector>

#include "analyzer/core/wheels.h"
#include "analyzer/gui/joblane.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace analyzer {

class StringGrid;

class WheelsTab : public QWidget {
    Q_OBJECT
  public:
    // The game's k numbers of 1..n.
    WheelsTab(int k, int n, QWidget* parent = nullptr);
    ~WheelsTab() override;

    // Another game: the grid of numbers, k and the coverage follow it.
    void SetGame(int k, int n);

    // --- What the tab shows and does, for tests and scripts ----------------

    // The numbers chosen (the list as typed), ascending; empty when the list
    // is wrong.
    std::vector<int> Numbers() const;
    void SetNumbers(const QString& list);
    void SetGuarantee(int k, int t, int m, int seconds);
    // Starts the search (as "Generate"); false and a message when the
    // numbers or the guarantee are wrong.
    bool Generate(uint64_t seed = 1);
    void Cancel();
    bool Searching() const;
    // The wheel shown: its tickets as numbers, ascending.
    const std::vector<std::vector<int>>& Wheel() const { return wheel_; }
    // The text beside the size ("15 tickets; 3 if 3 on 12 numbers; verified;
    // lower bound 14"), or the progress, or a message.
    QString StatusText() const;
    // "holds" or "fails: ..." after Verify.
    QString VerifyText() const;
    // The coverage shown (k + 1 counts, j = 0..k), empty before one is done.
    const std::vector<uint64_t>& Coverage() const { return coverage_; }
    bool OpenWheel(const QString& path);
    bool SaveWheel(const QString& path);
    void Verify();

  private:
    void NumbersEdited();
    void NumberClicked();
    void ShowProgress(uint64_t run, const WheelProgress& progress);
    void ShowWheel(uint64_t run, WheelResult result, WheelProblem problem, WheelNumbers numbers);
    void ShowTickets(const std::vector<std::vector<int>>& tickets);
    void StartCoverage();
    void ShowCoverage(uint64_t run, std::vector<uint64_t> counts);
    void SetSearching(bool searching);
    void OpenClick();
    void SaveClick();

    int gameK_;
    int gameN_;
    std::vector<std::vector<int>> wheel_;
    std::vector<uint64_t> coverage_;
    JobLane searchLane_;
    JobLane coverageLane_;
    uint64_t searchRun_ = 0;
    uint64_t coverageRun_ = 0;
    bool searching_ = false;
    QString folder_;

    QLabel* noticeLabel_;
    QLineEdit* numbersEdit_;
    QGridLayout* numberButtons_;
    std::vector<QToolButton*> buttons_;
    QSpinBox* kSpin_;
    QSpinBox* tSpin_;
    QSpinBox* mSpin_;
    QSpinBox* secondsSpin_;
    QPushButton* generateButton_;
    QPushButton* cancelButton_;
    QPushButton* openButton_;
    QPushButton* verifyButton_;
    QPushButton* saveButton_;
    QProgressBar* progress_;
    QLabel* statusLabel_;
    QLabel* verifyLabel_;
    StringGrid* wheelGrid_;
    QLabel* coverageLabel_;
    StringGrid* coverageGrid_;
};

}  // namespace analyzer

#pragma once

#include "exams/Invigilation.h"
#include "exams/InvigilatorStore.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTableWidget;
class QTimer;
class QWidget;

namespace korvo::app {
struct SessionState;
}

namespace korvo::exams {

// "监考": sets up an exam from a paper of the formal shortcut list and starts or cancels it, or watches
// one that runs; lists the exam's candidates and whether each client is alive, refreshed every 20 s.
class TWatchForm : public QDialog
{
    Q_OBJECT
public:
    TWatchForm(app::SessionState& session, QWidget* parent = nullptr);
    ~TWatchForm() override;

    void FormShow();
    void Button3Click(); // "设置新考试并允许登录"
    void Button1Click(); // "开始考试"
    void Button2Click(); // "监考正在进行的考试"
    void Timer2Timer();  // the candidate list's refresh
    // Whether the menu item "监考" is enabled for the current selection.
    bool PopupMenu1Popup();

    QTimer* refreshTimer() const { return m_timer; }
    const Invigilation& invigilation() const { return m_invigilation; }

    static constexpr int FixedWidth = 630;
    static constexpr int FixedHeight = 529;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void loadShortcutPapers();
    void loadGraders();
    void loadRunningExams();
    void showCandidates(const QList<WatchedCandidate>& candidates);
    void updateButtons();
    void colourPanel(QWidget* panel);
    void openMenu(const QPoint& at);
    // Asks "取消考试吗?" for an exam set up and not started; false keeps the window open.
    bool mayClose();
    static void say(const QString& text);

    InvigilatorStore m_store;
    Invigilation m_invigilation;
    QList<ShortcutPaper> m_papers;
    QList<Grader> m_graders;
    QList<ExamListing> m_running;
    QList<WatchedCandidate> m_candidates;

    QWidget* m_leftPanel;
    QWidget* m_rightPanel;
    QTableWidget* m_runningGrid;
    QTableWidget* m_paperGrid;
    QLineEdit* m_examMinutes;
    QLineEdit* m_gradingMinutes;
    QComboBox* m_grader;
    QPushButton* m_setUp;
    QPushButton* m_start;
    QPushButton* m_watchRunning;
    QListWidget* m_candidateList;
    QMenu* m_menu;
    QTimer* m_timer;
    bool m_closing = false;
};

} // namespace korvo::exams

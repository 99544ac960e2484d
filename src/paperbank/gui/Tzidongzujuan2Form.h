#pragma once

#include "paperbank/AutomaticComposition.h"

#include <QDialog>
#include <array>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;

namespace korvo::paperbank {

class CompositionFolderTree;
class CompositionRandom;
class PaperBankHost;

// "自动组卷": questions drawn at random from the folders under the selected question-bank folder, by a
// number and a score per question type; "组新试卷" makes a new paper in the paper bank's target folder,
// "组题到当前试卷" adds them to the paper that was selected when the window opened.
class Tzidongzujuan2Form : public QDialog
{
    Q_OBJECT
public:
    static constexpr int Rows = 20; // rows 1 to 19 take part

    Tzidongzujuan2Form(PaperBankHost& host, int targetFolder, QWidget* parent = nullptr);
    ~Tzidongzujuan2Form() override;

    // The new paper, the current paper, or the paper selected when the window opened (0: none).
    int resultPaper() const { return m_resultPaper; }
    // The random source of the draws (tests give a seeded one); default: seeded from the clock.
    void setRandom(std::unique_ptr<CompositionRandom> random);

    CompositionFolderTree* tree() const { return m_tree; }

    void N1Click();         // "统计题数"
    void Button1Click();    // "组新试卷"
    void Button3Click();    // "组题到当前试卷"
    void Button2Click();    // "取    消"
    void TSMaskEdit1Exit(); // a count or score field was left: the totals again

private:
    struct Row
    {
        QLabel* name;
        QLabel* bank;
        QLineEdit* count;
        QLineEdit* score;
        QLabel* total;
    };
    void activate();
    void recomputeTotals();
    QList<AutomaticTypeRow> typedRows() const;
    void store(const QList<AutomaticTypeRow>& rows);
    bool countsAllow(const QList<AutomaticTypeRow>& rows);
    bool hasName(int type) const;

    PaperBankHost& m_host;
    int m_targetFolder;
    int m_resultPaper = 0;
    CompositionFolderTree* m_tree;
    QMenu* m_popup;
    std::array<Row, Rows + 1> m_rows{}; // 1 .. 20
    QLabel* m_paperTotal;
    QLineEdit* m_name;
    QComboBox* m_types;
    QList<int> m_leaves;
    std::optional<AutomaticComposition::Counts> m_counts;
    std::unique_ptr<CompositionRandom> m_random;
};

} // namespace korvo::paperbank

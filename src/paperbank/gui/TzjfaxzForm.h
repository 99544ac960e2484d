#pragma once

#include "paperbank/StrategyComposer.h"

#include <QDialog>
#include <cstdint>
#include <memory>
#include <optional>

class QComboBox;
class QLineEdit;
class QTreeWidget;

namespace korvo::paperbank {

class PaperBankHost;
class StrategyWorkspace;

// "智能组卷": the composition strategies of a paper folder, listed, added, changed and deleted, and the
// composition of a paper by the selected strategy, with the seeded search ("开始组卷") or the exact
// composer ("精确组卷"). The strategy tables of the connection live as long as the window.
class TzjfaxzForm : public QDialog
{
    Q_OBJECT
public:
    TzjfaxzForm(PaperBankHost& host, int paperFolderId, QWidget* parent = nullptr);
    ~TzjfaxzForm() override;

    // A fixed seed for the search (tests); none: seeded from the clock.
    void setSeed(std::optional<std::uint32_t> seed) { m_seed = seed; }
    void setTimeLimit(double seconds) { m_timeLimit = seconds; }
    // The paper saved by the last composition (0: none).
    int composedPaper() const { return m_composedPaper; }
    // What the last composition ended with.
    const std::optional<StrategyComposer::Report>& lastReport() const { return m_lastReport; }

    QTreeWidget* strategyList() const { return m_list; }

    void addBtnClick();    // "新增"
    void editBtnClick();   // "修改"
    void delBitBtnClick(); // "删除"
    void BitBtn1Click();   // "开始组卷"
    void BitBtn3Click();   // "精确组卷"
    void BitBtn2Click();   // "取消"
    void ListView1Change();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void activate();
    int selectedStrategy() const;
    void addToList(int id, const QString& name);
    bool runSettings(int strategyId, const QString& name, bool isNew);
    void compose(StrategyComposer::Method method);
    void clearEdits();

    PaperBankHost& m_host;
    int m_paperFolderId;
    std::unique_ptr<StrategyWorkspace> m_workspace;
    std::optional<std::uint32_t> m_seed;
    double m_timeLimit = ExactComposer::DefaultTimeLimitSeconds;
    int m_composedPaper = 0;
    std::optional<StrategyComposer::Report> m_lastReport;

    QTreeWidget* m_list;
    QLineEdit* m_strategyName;
    QLineEdit* m_paperName;
    QComboBox* m_total;
    QComboBox* m_types;
};

} // namespace korvo::paperbank

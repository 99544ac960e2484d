#pragma once

#include "db/CatalogueNode.h"
#include "paperbank/StrategyStore.h"
#include "paperbank/StrategyWorkspace.h"

#include <QString>
#include <QVector>
#include <array>
#include <optional>

namespace korvo::questionbank {
class CourseParameterNames;
}

namespace korvo::paperbank {

// One run of the strategy settings ("组卷方案设置"): the range, the knowledge points, the chapter weights
// and the four percentage lists being edited, with the checks of each step. The folders being edited
// live in the workspace's folder table; nothing is stored until save(), which writes the strategy and
// every list that changed in one transaction, so that a cancelled run leaves the strategy as it was.
class StrategyEditor
{
public:
    StrategyEditor(db::Database& db, int courseId, StrategyWorkspace& workspace,
                   const questionbank::CourseParameterNames& names);

    void startNew(int paperFolderId, const QString& name);
    // False when the strategy is gone ("没有找到要修改的方案!").
    bool startEdit(int strategyId, const QString& name);

    bool isNew() const { return m_new; }
    const StrategyRecord& record() const { return m_record; }
    void setPaperName(const QString& name) { m_record.defaultPaperName = name; }

    // The marks of the run: they decide which buttons are enabled and what "确定" checks.
    bool hasRange() const { return m_record.rangeFolderId != 0; }
    bool rangeChosen() const { return m_rangeChosen; }
    bool knowledgeSet() const { return m_knowledgeSet; }
    bool weightsInUse() const { return m_record.useChapterWeights; }
    bool weightsSet() const { return m_weightsSet; }
    bool attributesSet() const { return m_attributesSet; }

    // "考试范围": true when choosing again must be confirmed ("重选范围必须修改知识点设置！").
    bool rangeChangeNeedsConfirmation() const { return hasRange() && weightsInUse(); }
    // Why a folder cannot be the range (a locked root is refused by the window): sub-folders more than
    // three levels below it. Empty when it can.
    static QString rangeRefusal(const db::CatalogueNode& folder);
    // The range: the folder and all its descendants become the strategy's folders.
    void chooseRange(const db::CatalogueNode& folder);

    // "知识点": the folders of the range as a tree.
    db::CatalogueNodes knowledgeTree();
    // Why the selected folders cannot be removed together ("不允许同时删除父目录和子目录"); empty when they
    // can.
    static QString removalRefusal(const db::CatalogueNodes& tree, const QList<int>& selected);
    // Removes the folders with their sub-trees from a tree.
    static void remove(db::CatalogueNodes& tree, const QList<int>& selected);
    // "确定" of the knowledge points: the remaining tree becomes the strategy's folders.
    void confirmKnowledgePoints(const db::CatalogueNodes& tree);

    // The chapter check box.
    void setWeightsInUse(bool inUse);
    // "章权重": fills the chapter table from the range's direct sub-folders with the known weights;
    // returns the number of chapters (0: "无章节,请重新输入考试范围！").
    int fillChapters();
    QVector<ChapterRow> chapterRows() { return m_workspace.chapters(); }
    void setChapterWeight(int id, int weight) { m_workspace.setChapterWeight(id, weight); }
    // "确定" of the chapter grid; the refusal ("权重之和必须为100！") or empty.
    QString confirmChapters();
    const QVector<ChapterWeight>& chapters() const { return m_chapters; }

    // "试卷属性": the four lists (new strategies start from the course's categories and defaults).
    std::array<QVector<ShareRow>, 4> shares();
    // The refusal of lists that do not each add up to 100, in list order; empty when they do.
    static QString sharesRefusal(const std::array<QVector<ShareRow>, 4>& lists);
    void confirmShares(const std::array<QVector<ShareRow>, 4>& lists);
    // "存储": the lists become the course's defaults.
    void storeDefaults(const std::array<QVector<ShareRow>, 4>& lists);

    // "统计": for each category of the kind, the number of the range's questions and their score.
    struct CategoryStatistics
    {
        int id = 0;
        QString name;
        int count = 0;
        double score = 0;
    };
    QVector<CategoryStatistics> statistics(ShareKind kind);

    // "确定" of the settings: the refusal, or empty when the strategy may be stored.
    QString confirmationRefusal() const;
    // Stores the strategy and the lists changed in this run (one transaction); returns its number, or
    // 0 when the strategy was deleted meanwhile.
    int save();

    static inline const QString RangeChangeText = QStringLiteral("重选范围必须修改知识点设置！");
    static inline const QString TooDeepText = QStringLiteral("不能超过三层子目录!");
    static inline const QString LockedText = QStringLiteral("加密节点必须输入口令才可以继续");
    static inline const QString NoRangeFirstText = QStringLiteral("请先输入考试范围！");
    static inline const QString NoChaptersText = QStringLiteral("无章节,请重新输入考试范围！");
    static inline const QString WeightsSumText = QStringLiteral("权重之和必须为100！");
    static inline const QString ParentAndChildText = QStringLiteral("不允许同时删除父目录和子目录");
    static inline const QString NotFoundText = QStringLiteral("没有找到要修改的方案!");

private:
    db::Database& m_db;
    int m_courseId;
    StrategyWorkspace& m_workspace;
    const questionbank::CourseParameterNames& m_names;

    bool m_new = true;
    StrategyRecord m_record;
    bool m_rangeChosen = false;
    bool m_knowledgeSet = false;
    bool m_weightsSet = false;
    bool m_attributesSet = false;
    QVector<ChapterWeight> m_chapters;
    std::optional<std::array<QVector<ShareRow>, 4>> m_shares;
};

} // namespace korvo::paperbank

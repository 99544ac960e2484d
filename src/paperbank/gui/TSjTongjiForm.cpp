/*
 * Shows four tabs, one per attribute, each a three-row grid of category names, scores and question
 * counts for the given rows. The course's category counts are read from the database on each show.
 * The rows are passed in by the caller, and the course parameter names are held by reference, so
 * they must outlive the dialog. Each tab's grid is refilled whenever it becomes current.
 */
#include "paperbank/gui/TSjTongjiForm.h"

#include "db/DbError.h"
#include "paperbank/PaperRecord.h"

#include <QHeaderView>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korvo::paperbank {

namespace {

// Indexed by tab, so its order must match the tab titles built in the constructor.
const PaperStatistics::Attribute PageAttributes[] = {
    PaperStatistics::Attribute::QuestionType, PaperStatistics::Attribute::Difficulty,
    PaperStatistics::Attribute::AbilityLevel, PaperStatistics::Attribute::Degree};

} // namespace

TSjTongjiForm::TSjTongjiForm(db::Database& db, int courseId, const QList<PaperQuestionRow>& rows,
                             const questionbank::CourseParameterNames& names, QWidget* parent)
    : QDialog(parent), m_db(db), m_courseId(courseId), m_rows(rows), m_names(names)
{
    setObjectName(QStringLiteral("TSjTongjiForm"));
    setWindowTitle(QStringLiteral("试卷各参数统计"));
    resize(720, 220);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    const char* const titles[] = {"题 型", "难 度", "知识类型", "级别"};
    for (int i = 0; i < 4; ++i) {
        auto* page = new QWidget(m_pages);
        page->setObjectName(QStringLiteral("TabSheet%1").arg(i + 1));
        // Starts with three rows and one label column; the category columns are added when the
        // page is filled.
        auto* grid = new QTableWidget(3, 1, page);
        grid->setObjectName(QStringLiteral("StringGrid%1").arg(i + 1));
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        pageLayout->addWidget(grid);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->horizontalHeader()->hide();
        grid->verticalHeader()->hide();
        m_grids[size_t(i)] = grid;
        m_pages->addTab(page, QString::fromUtf8(titles[i]));
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    connect(m_pages, &QTabWidget::currentChanged, this, &TSjTongjiForm::PageControlChange);
}

void TSjTongjiForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TSjTongjiForm::FormShow()
{
    try {
        m_counts = PaperStatistics::categoryCounts(m_db, m_courseId);
    } catch (const db::DbError&) {
        // A database error leaves the counts empty rather than showing a message.
        m_counts = {};
    }
    PageControlChange(m_pages->currentIndex());
}

void TSjTongjiForm::PageControlChange(int page)
{
    // Also covers the -1 that QTabWidget reports when it has no current tab.
    if (page < 0 || page > 3)
        return;
    const PaperStatistics::Attribute attribute = PageAttributes[page];
    const QVector<PaperStatistics::Category> categories =
        PaperStatistics::compute(m_rows, m_names, attribute, m_counts.of(attribute));
    QTableWidget* grid = m_grids[size_t(page)];
    grid->clearContents();
    // One label column plus one per category: 4 categories give 5 columns.
    grid->setColumnCount(int(categories.size()) + 1);
    const QString labels[] = {QStringLiteral("题型"), QStringLiteral("题分"), QStringLiteral("题数")};
    for (int r = 0; r < 3; ++r)
        grid->setItem(r, 0, new QTableWidgetItem(labels[r]));
    for (int k = 0; k < categories.size(); ++k) {
        grid->setItem(0, k + 1, new QTableWidgetItem(categories[k].name));
        grid->setItem(1, k + 1, new QTableWidgetItem(PaperTexts::number(categories[k].score)));
        grid->setItem(2, k + 1, new QTableWidgetItem(QString::number(categories[k].count)));
    }
}

} // namespace korvo::paperbank

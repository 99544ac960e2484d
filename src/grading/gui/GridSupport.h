#pragma once

#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QStringList>
#include <QTableWidget>

namespace korvo::grading {

// A read-only grid of whole rows, as the script and exam windows list their rows.
inline QTableWidget* makeGrid(const QString& objectName, const QStringList& headers, QWidget* parent)
{
    auto* grid = new QTableWidget(0, int(headers.size()), parent);
    grid->setObjectName(objectName);
    grid->setHorizontalHeaderLabels(headers);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

inline void setCell(QTableWidget* grid, int row, int column, const QString& text)
{
    grid->setItem(row, column, new QTableWidgetItem(text));
}

inline QString timeText(const QDateTime& t)
{
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString();
}

// A title written downwards, one character a line ("试卷列表" beside its grid).
inline QLabel* verticalTitle(const QString& text, QWidget* parent)
{
    QString lines;
    for (const QChar c : text)
        lines += (lines.isEmpty() ? QString() : QStringLiteral("\n")) + c;
    auto* label = new QLabel(lines, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace korvo::grading

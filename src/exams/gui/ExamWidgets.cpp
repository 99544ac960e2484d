/*
 * Factories that give the exam windows' buttons and lists an object name and one set of list
 * settings: read-only, whole-row, single selection and no row numbers.
 */
#include "exams/gui/ExamWidgets.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

namespace korvo::exams {

QPushButton* makeButton(QWidget* parent, const QString& text, const char* name)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

QTableWidget* makeGrid(QWidget* parent, const char* name, const QStringList& headers)
{
    auto* grid = new QTableWidget(parent);
    grid->setObjectName(QString::fromLatin1(name));
    // The column count follows the header list, so each header names exactly one column.
    grid->setColumnCount(int(headers.size()));
    grid->setHorizontalHeaderLabels(headers);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    return grid;
}

} // namespace korvo::exams

#pragma once

#include <QString>
#include <QStringList>

class QPushButton;
class QTableWidget;
class QWidget;

namespace korvo::exams {

// Times in the exam windows' lists, as the server gives them.
inline const QString ListTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// A named push button.
QPushButton* makeButton(QWidget* parent, const QString& text, const char* name);
// A named read-only list of whole rows, one selectable at a time, without row numbers.
QTableWidget* makeGrid(QWidget* parent, const char* name, const QStringList& headers);

} // namespace korvo::exams

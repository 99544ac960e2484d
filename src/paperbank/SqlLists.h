#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <algorithm>
#include <functional>

namespace korvo::paperbank::sqllists {

// "(?, ?, ?)" repeated rows times, joined by commas: the VALUES of a multi-row INSERT.
inline QString valueRows(int columns, int rows)
{
    QStringList marks;
    for (int c = 0; c < columns; ++c)
        marks << QStringLiteral("?");
    const QString row = QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    QStringList all;
    for (int r = 0; r < rows; ++r)
        all << row;
    return all.join(QStringLiteral(", "));
}

// "?, ?, ?" for an IN list.
inline QString placeholders(int count)
{
    QStringList m;
    for (int i = 0; i < count; ++i)
        m << QStringLiteral("?");
    return m.join(QStringLiteral(", "));
}

// Calls work for consecutive slices of at most size items, in order.
template <typename T>
void inSlices(const QList<T>& items, int size, const std::function<void(const QList<T>&)>& work)
{
    for (qsizetype from = 0; from < items.size(); from += size)
        work(items.mid(from, std::min<qsizetype>(size, items.size() - from)));
}

} // namespace korvo::paperbank::sqllists

#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <algorithm>
#include <functional>

namespace korvo::paperbank::sqllists {

// How many ids one IN list carries.
inline constexpr int IdsPerStatement = 500;

// A timestamp parameter: NULL of the timestamp type when the time is not set.
inline QVariant timeValue(const QDateTime& t)
{
    return t.isValid() ? QVariant(t) : QVariant(QMetaType(QMetaType::QDateTime));
}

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

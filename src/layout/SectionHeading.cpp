/*
 * Produces Chinese numerals and compact decimal numbers, and joins them with the type name and
 * script into a section heading.
 */
#include "layout/SectionHeading.h"

#include <cmath>

namespace korvo::layout::SectionHeading {

namespace {

const QString Digits = QStringLiteral("零一二三四五六七八九");

// 1 to 9999 as written in Chinese: 十, 十一, 二十, 一百零五, 一千零一十.
QString below10000(int n)
{
    static const QString units[] = {QString(), QStringLiteral("十"), QStringLiteral("百"),
                                    QStringLiteral("千")};
    // 10 to 19 drop the leading 一: 十 and 十一, not 一十一.
    if (n >= 10 && n < 20)
        return QStringLiteral("十") + (n % 10 ? QString(Digits.at(n % 10)) : QString());
    QString out;
    // zero records a gap after a written digit; one 零 goes before the next nonzero digit however
    // many zeros were skipped, and trailing zeros add nothing: 1005 gives 一千零五, 1010 gives 一千零一十,
    // 100 gives 一百.
    bool zero = false;
    for (int place = 3; place >= 0; --place) {
        const int d = (n / int(std::pow(10, place))) % 10;
        if (d == 0) {
            zero = !out.isEmpty();
            continue;
        }
        if (zero)
            out += Digits.at(0);
        zero = false;
        out += Digits.at(d) + units[place];
    }
    return out;
}

} // namespace

QString numeral(int n)
{
    // Zero, negatives and values from 10000 up are written in Arabic digits.
    if (n <= 0)
        return QString::number(n);
    if (n < 10000)
        return below10000(n);
    return QString::number(n);
}

QString number(double value)
{
    // Six decimals, then trailing zeros and the dot are stripped: 2.5 gives "2.500000", then
    // "2.5"; a tiny negative gives "-0.000000", then "-0", then "0".
    QString s = QString::number(value, 'f', 6);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

QString text(int sectionNumber, const QString& typeName, const QString& script, int count, double total,
             std::optional<double> perScore)
{
    QString t = QStringLiteral(" ") + numeral(sectionNumber) + QStringLiteral("、") + typeName +
                QStringLiteral("（") + script;
    // The per-question score appears only when given.
    if (perScore)
        t += QStringLiteral("每题") + number(*perScore) + QStringLiteral("分，");
    t += QStringLiteral("共") + QString::number(count) + QStringLiteral("题") + number(total) +
         QStringLiteral("分）");
    return t;
}

} // namespace korvo::layout::SectionHeading

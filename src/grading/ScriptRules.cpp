#include "grading/ScriptRules.h"

#include <cmath>

namespace korvo::grading::ScriptRules {

std::optional<double> parseScore(const QString& typed, double scoreValue)
{
    bool ok = false;
    const double score = typed.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(score) || score < 0 || score > scoreValue)
        return std::nullopt;
    // Rounded to the column's one decimal; a value at most the score value stays at most it, since the
    // score value has one decimal itself.
    return std::round(score * 10.0) / 10.0;
}

QString scoreText(double score)
{
    return QString::number(score, 'f', 1);
}

QString totalText(double total)
{
    return QString::number(std::round(total * 10.0) / 10.0, 'g', 12);
}

QString objectiveAnswerText(int tx, const ObjectiveChoice& choice)
{
    if (tx == 1) {
        if (choice.trueFalse.isNull())
            return NoChoiceText;
        return toBool(choice.trueFalse) ? QStringLiteral("√") : QStringLiteral("×");
    }
    QString letters;
    for (int i = 0; i < 6; ++i)
        if (toBool(choice.letters[i]))
            letters += QChar(u'A' + i);
    return letters.isEmpty() ? NoChoiceText : letters;
}

QDateTime toDateTime(const QVariant& v)
{
    if (v.isNull())
        return {};
    QDateTime t = v.toDateTime();
    if (!t.isValid())
        t = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    return t;
}

} // namespace korvo::grading::ScriptRules

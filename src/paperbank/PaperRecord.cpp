/*
 * Formats paper values for the lists and picks a paper's mark from its composed and standard
 * flags.
 */
#include "paperbank/PaperRecord.h"

namespace korvo::paperbank {

QString PaperRecord::markOf(bool composed, bool standard)
{
    if (!composed)
        return HandEnteredMark;
    return standard ? StandardMark : OtherMark;
}

QString PaperTexts::number(double value)
{
    // Format 'g' with 15 significant digits gives the shortest form, so 100.0 gives "100" and 2.5
    // gives "2.5".
    return QString::number(value, 'g', 15);
}

QString PaperTexts::dateTime(const QDateTime& time)
{
    return time.isValid() ? time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString();
}

QDateTime PaperTexts::toDateTime(const QVariant& value)
{
    if (value.isNull())
        return {};
    QDateTime t = value.toDateTime();
    // A value that does not convert is parsed again as ISO text with milliseconds; if that also
    // fails the time stays invalid.
    if (!t.isValid())
        t = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    return t;
}

} // namespace korvo::paperbank

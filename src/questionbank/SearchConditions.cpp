/*
 * Splits a search text into words at every character QChar::isSpace() accepts, so runs of blanks
 * give no empty words and a text of only blanks gives an empty list.
 */
#include "questionbank/SearchConditions.h"

namespace korvo::questionbank {

QStringList SearchConditions::words(const QString& text)
{
    QStringList list;
    QString word;
    for (QChar c : text) {
        if (c.isSpace()) {
            if (!word.isEmpty())
                list << word;
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.isEmpty())
        list << word;
    return list;
}

} // namespace korvo::questionbank

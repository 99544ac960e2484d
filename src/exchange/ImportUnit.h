#pragma once

#include <QString>

namespace korvo::exchange {

// What the import sees of one unit of the document (a paragraph or a whole table): its text, a
// paragraph's ending in "\r", and whether it is blank.
struct ImportUnit
{
    QString text;
    bool blank = false;
};

} // namespace korvo::exchange

#pragma once

#include "word/DocxPackage.h"

#include <QList>
#include <QString>

namespace korvo::exchange {

// The catalogue tree as a document: one paragraph per catalogue in tree order, its name after one tab
// per level below the top.
class CatalogueOutline
{
public:
    struct Line
    {
        int level = 0; // 0 for the top catalogues
        QString name;
    };

    static QString text(const QList<Line>& lines);
    static word::DocxPackage document(const QList<Line>& lines);
};

} // namespace korvo::exchange

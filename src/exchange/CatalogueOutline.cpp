/*
 * Renders outline lines either as plain text or as a DOCX document, indenting each name with one
 * tab per level; a negative level is clamped to no indentation.
 */
#include "exchange/CatalogueOutline.h"

#include "word/DocumentBuilder.h"

namespace korvo::exchange {

QString CatalogueOutline::text(const QList<Line>& lines)
{
    QString out;
    for (const Line& line : lines)
        out += QString(qMax(0, line.level), QLatin1Char('\t')) + line.name + QLatin1Char('\n');
    return out;
}

word::DocxPackage CatalogueOutline::document(const QList<Line>& lines)
{
    word::DocxPackage doc = word::DocxPackage::createEmpty();
    word::DocumentBuilder builder(doc);
    for (int i = 0; i < lines.size(); ++i) {
        // The paragraph break goes before every line but the first, so no empty paragraph is left
        // at the end.
        if (i > 0)
            builder.typeParagraph();
        // Names come from users: line breaks inside a name must not start paragraphs of their own.
        QString name = lines[i].name;
        name.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        name.replace(QLatin1Char('\v'), QLatin1Char(' '));
        builder.typeText(QString(qMax(0, lines[i].level), QLatin1Char('\t')) + name);
    }
    return doc;
}

} // namespace korvo::exchange

#pragma once

#include "word/ParagraphFormat.h"
#include "word/RunFormat.h"
#include "word/TextBoxSpec.h"

#include <QList>
#include <QString>

namespace korvo::word {

// Content of a header or footer: one paragraph of text and fields, and text boxes anchored in it
// (which then repeat on every page of the section).
struct HeaderFooterSpec
{
    enum class Kind
    {
        Default,
        Even,
        First
    };

    struct Piece
    {
        enum class Type
        {
            Text,
            PageNumber,
            PageCount,
            Field
        };
        Type type = Type::Text;
        QString text; // the text, or the field instruction for Field
    };

    QList<Piece> pieces;
    Alignment alignment = Alignment::Center;
    RunFormat font;
    bool bottomBorder = false; // a header's rule under the text
    QList<TextBoxSpec> textBoxes;

    HeaderFooterSpec& text(const QString& t)
    {
        pieces.append({Piece::Type::Text, t});
        return *this;
    }
    HeaderFooterSpec& pageNumber()
    {
        pieces.append({Piece::Type::PageNumber, {}});
        return *this;
    }
    HeaderFooterSpec& pageCount()
    {
        pieces.append({Piece::Type::PageCount, {}});
        return *this;
    }
    HeaderFooterSpec& field(const QString& instruction)
    {
        pieces.append({Piece::Type::Field, instruction});
        return *this;
    }
};

} // namespace korvo::word

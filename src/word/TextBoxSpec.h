#pragma once

#include "word/ParagraphFormat.h"
#include "word/RunFormat.h"

#include <QStringList>

namespace korvo::word {

// An absolutely positioned text box, placed relative to the page (points, as a word processor's
// AddTextbox takes them). Upward text reads bottom to top (rotated 270 degrees).
struct TextBoxSpec
{
    enum class Direction
    {
        Horizontal,
        Upward
    };

    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    Direction direction = Direction::Horizontal;
    QStringList paragraphs;
    Alignment alignment = Alignment::Center;
    RunFormat font;
    bool filled = false;
    bool outlined = false;
};

} // namespace korvo::word

#pragma once

#include <optional>

namespace korvo::word {

enum class Alignment
{
    Left,
    Center,
    Right,
    Justify
};

// Line spacing of a paragraph.
struct LineSpacing
{
    enum class Rule
    {
        Multiple,
        Exactly,
        AtLeast
    };
    Rule rule = Rule::Multiple;
    double value = 1.0; // lines for Multiple, points otherwise

    static LineSpacing single() { return {Rule::Multiple, 1.0}; }
    static LineSpacing oneAndHalf() { return {Rule::Multiple, 1.5}; }
    static LineSpacing doubled() { return {Rule::Multiple, 2.0}; }
    static LineSpacing exactly(double pt) { return {Rule::Exactly, pt}; }
    static LineSpacing atLeast(double pt) { return {Rule::AtLeast, pt}; }
};

// Paragraph formatting; unset members stay as they are.
struct ParagraphFormat
{
    std::optional<Alignment> alignment;
    std::optional<double> spaceBefore; // points
    std::optional<double> spaceAfter;  // points
    std::optional<LineSpacing> lineSpacing;
    std::optional<double> firstLineIndent; // points
};

} // namespace korvo::word

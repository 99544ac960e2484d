#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace korvo::paperbank {

// The sheet a paper is printed on.
enum class Sheet
{
    Octavo, // "8开"
    A3,
    Sixteenmo, // "16开"
    A4,
};

enum class SealLocation
{
    Left,
    Top,
};

// The seal-line and column choices of the layout settings window. "8开" and "A3" offer the first four,
// "16开" and "A4" offer NoSealOneColumn and LeftImposed.
enum class SealAndColumns
{
    TopOneColumn,     // "封装线在上,单栏"
    NoSealOneColumn,  // "无封装线,单栏"
    LeftTwoColumns,   // "封装线在左,双栏"
    NoSealTwoColumns, // "无封装线,双栏"
    LeftImposed,      // "封装线在左,单栏拼版"
};

// The layout of printed papers as the settings file keeps it: sheet, seal line, columns, score box,
// sides and the seal-line text.
struct LayoutSettings
{
    Sheet sheet = Sheet::Octavo;                    // [PageSetup] Page
    bool sealLine = true;                           // [FZSetup] Selected
    SealLocation sealLocation = SealLocation::Left; // [FZSetup] Location
    bool singleColumn = false;                      // [LanSetup] SingleLan
    bool scoreBox = true;                           // [KuangSetup] Checked
    bool frontOnly = true;                          // [Zhengfan] OnlyZheng
    std::optional<QString> sealContent;             // [FZSetup] Content, when the file holds it
    QString organisation;                           // [Title] Organization: first title line of a paper

    bool operator==(const LayoutSettings&) const = default;

    // "8开" and "A3": the sheets that take two columns or a seal line on top.
    bool isLargeSheet() const { return isLarge(sheet); }
    static bool isLarge(Sheet sheet) { return sheet == Sheet::Octavo || sheet == Sheet::A3; }

    // The choice these values make on their sheet, or nothing when they make none of the window's.
    std::optional<SealAndColumns> choice() const;
    // Sets Selected, Location (kept for the choices without a seal line) and SingleLan.
    void applyChoice(SealAndColumns choice);
    // The values typesetting works with: those outside the window's choices become "8开" with
    // "封装线在左,双栏", as the window presets them.
    LayoutSettings effective() const;

    // The choice prints on both sides only when it asks for sides (a seal line on the left).
    static bool asksForSides(SealAndColumns choice)
    {
        return choice == SealAndColumns::LeftTwoColumns || choice == SealAndColumns::LeftImposed;
    }
    bool bothSides() const;

    // The seal-line text when printing, and the text the content dialog offers.
    QString sealContentForPrinting() const { return sealContent.value_or(DefaultPrintedSealContent); }
    QString sealContentForDialog() const { return sealContent.value_or(DefaultDialogSealContent); }

    static QString sheetText(Sheet sheet);
    static std::optional<Sheet> sheetFromText(const QString& text);
    // The window's captions of the sheets ("8开(26厘米X36.8厘米)" ...) and of the choices.
    static QString sheetCaption(Sheet sheet);
    static QString choiceCaption(SealAndColumns choice);
    // The choices offered for a sheet, in the window's order.
    static QList<SealAndColumns> choicesFor(Sheet sheet);

    static inline const QString DefaultPrintedSealContent =
        QStringLiteral("学校___________   班级_________   姓名__________   学号__________");
    static inline const QString DefaultDialogSealContent = QStringLiteral("班级_________  学号__________");
};

} // namespace korvo::paperbank

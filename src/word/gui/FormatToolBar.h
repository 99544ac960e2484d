#pragma once

#include <QToolBar>

class QComboBox;
class QFontComboBox;
class QTextCharFormat;

namespace korvo::word {

class DocumentEditor;

// The format tool bar of the document view while it edits: font and size, bold, italic, underline,
// superscript and subscript, text colour, paragraph alignment, numbered and bulleted lists, inserting
// a picture from a file and a table. Every control has an object name.
class FormatToolBar : public QToolBar
{
    Q_OBJECT
public:
    explicit FormatToolBar(DocumentEditor* editor, QWidget* parent = nullptr);

    // The text colour of the selection (or of what is typed next).
    void applyColor(const QColor& color);
    // Inserts the picture file at the cursor; false with a message when it is not a picture.
    bool insertPictureFile(const QString& path, QString* error = nullptr);
    // Makes the cursor's paragraphs a list of the style, or ends the list when they already are one.
    void toggleList(int style);

private:
    void updateFromFormat(const QTextCharFormat& format);
    void updateFromBlock();
    void mergeFormat(const QTextCharFormat& format);
    QAction* addToggle(const QString& name, const QString& text, const QString& tip);
    void choosePicture();
    void chooseTable();

    DocumentEditor* m_editor;
    QFontComboBox* m_font = nullptr;
    QComboBox* m_size = nullptr;
    QAction* m_bold = nullptr;
    QAction* m_italic = nullptr;
    QAction* m_underline = nullptr;
    QAction* m_superscript = nullptr;
    QAction* m_subscript = nullptr;
    QAction* m_alignLeft = nullptr;
    QAction* m_alignCenter = nullptr;
    QAction* m_alignRight = nullptr;
    QAction* m_alignJustify = nullptr;
    QAction* m_numbered = nullptr;
    QAction* m_bullets = nullptr;
};

} // namespace korvo::word

#pragma once

#include <QByteArray>
#include <QWidget>

class QTextDocument;

namespace korvo::word {

class DocumentEditor;
class FormatToolBar;

// The document container of the windows: shows a stored document (question, answer, paper) and, where a
// window edits in place, edits it and writes DOCX back without losing what it cannot edit.
//
// Documents are shown as rich text; what the editor cannot show or edit (equations, text boxes, fields,
// embedded objects) is kept as it was and drawn as a small framed placeholder. In paper mode the pages
// are shown as LibreOffice lays them out, or as rich text with a one-line notice when LibreOffice is
// missing. Errors never throw: the functions return false with a message for the user.
class DocumentView : public QWidget
{
    Q_OBJECT
public:
    enum class State
    {
        Empty,  // nothing loaded
        Loaded, // a document is shown
        Active, // the user is editing it in place
    };

    enum class Mode
    {
        Text,  // rich text (the editor)
        Paper, // pages as printed (LibreOffice and Qt PDF)
    };

    explicit DocumentView(QWidget* parent = nullptr);
    ~DocumentView() override;

    // Shows the DOCX bytes; false with a message in error when they are not a readable document (the
    // view is then empty).
    bool loadDocx(const QByteArray& docx, QString* error = nullptr);
    // A .docx file, or a Word 97-2003 .doc file converted through LibreOffice (a message when it is
    // missing).
    bool loadFile(const QString& path, QString* error = nullptr);
    void clear();

    State state() const;
    bool isEmpty() const { return state() == State::Empty; }

    // In-place editing: the view becomes editable and reports changes through modified(). Making an
    // empty view editable starts a new blank document.
    void setEditable(bool editable);
    bool isEditable() const;
    bool isModified() const;
    void setModified(bool modified);

    // The document as DOCX (the loaded bytes when nothing was edited, a new package otherwise); empty
    // when the view is empty or the document cannot be written (see lastError()).
    QByteArray toDocx() const;
    bool saveToFile(const QString& path, QString* error = nullptr) const;

    // Opens a temporary copy in the desktop's word processor and reloads it each time it is saved there.
    bool editInWordProcessor(QString* error = nullptr);
    bool isOpenInWordProcessor() const;
    // Stops following the word processor's copy (the copy is deleted).
    void stopWordProcessor();

    // Paper mode shows pages; it applies while the view is not editing.
    void setMode(Mode mode);
    Mode mode() const;

    // The rich text shown, and the editing surface and its tool bar (for the windows' own actions).
    QTextDocument* textDocument() const;
    DocumentEditor* editor() const;
    FormatToolBar* formatToolBar() const;
    // The last error of toDocx() or of a reload from the word processor.
    QString lastError() const;

Q_SIGNALS:
    void modified();
    // The word processor saved the copy and the view shows the new content.
    void reloaded();

private:
    bool display(const QByteArray& docx, QString* error);
    void updateSurface();
    void contentChanged();
    void wordProcessorSaved(const QByteArray& saved);

    struct Private;
    Private* d;
};

} // namespace korvo::word

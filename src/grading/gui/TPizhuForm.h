#pragma once

#include <QDialog>

class QAction;

namespace korvo::word {
class DocumentView;
}

namespace korvo::grading {

// The annotation window: one document filling the window, edited in place, and a menu with one item
// that closes it. It writes the annotation in the grading window; in its other modes changes are not
// saved, which its first message says.
class TPizhuForm : public QDialog
{
    Q_OBJECT
public:
    enum class Mode
    {
        GradingAnnotation, // "撰写批注": saved back into the file on closing
        GradingAnswer,     // "查看考生答案" from the grading window
        ViewAnnotation,    // "查看批注" from the score window
        ViewAnswer,        // "查看考生答案" from the score window
    };

    TPizhuForm(Mode mode, const QString& file, QWidget* parent = nullptr);

    static QString captionOf(Mode mode);
    static QString menuTextOf(Mode mode);
    static QString noticeOf(Mode mode);
    bool savesOnClose() const { return m_mode == Mode::GradingAnnotation; }

    word::DocumentView* view() const { return m_view; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void N1Click();

    Mode m_mode;
    QString m_file;
    word::DocumentView* m_view;
    QAction* m_item;
    bool m_opened = false;
};

} // namespace korvo::grading

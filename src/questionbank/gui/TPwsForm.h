#pragma once

#include <QDialog>

class QLineEdit;

namespace korvo::app {
struct SessionState;
}

namespace korvo::questionbank {

// "口令设置": sets or clears the access password of a catalogue of the open bank (question catalogues
// when the session's OpenBank is 1, paper catalogues when it is 2). The password is typed twice.
class TPwsForm : public QDialog
{
    Q_OBJECT
public:
    TPwsForm(app::SessionState& session, int muluId, QWidget* parent = nullptr);

    // "确定": stores the password and closes, or says what is wrong and stays.
    void BitBtn1Click();

private:
    app::SessionState& m_session;
    int m_muluId;
    QLineEdit* m_first;
    QLineEdit* m_second;
};

} // namespace korvo::questionbank

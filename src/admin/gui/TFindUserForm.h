#pragma once

#include <QDialog>

class QLineEdit;
class QRadioButton;

namespace korvo::admin {

class TRightForm;

// "查找用户": finds a user by number or by name and shows him in the rights window. Finding by name goes
// on from the user the grid is on, so that pressing "查找下一个" again finds the next one. Shown beside
// the rights window without blocking it.
class TFindUserForm : public QDialog
{
    Q_OBJECT
public:
    TFindUserForm(TRightForm& rights, QWidget* parent = nullptr);

    void FindNextClick(); // "查找下一个"

private:
    TRightForm& m_rights;
    QLineEdit* m_text;
    QRadioButton* m_byNumber;
    QRadioButton* m_byName;
};

} // namespace korvo::admin

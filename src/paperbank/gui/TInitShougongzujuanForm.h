#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace korvo::db {
class Database;
}

namespace korvo::paperbank {

// "人工组卷": the name and the type of a new paper (manual composition and hand-entered papers). The
// types are read again each time the dialog is shown; the first one is offered.
class TInitShougongzujuanForm : public QDialog
{
    Q_OBJECT
public:
    explicit TInitShougongzujuanForm(db::Database& db, QWidget* parent = nullptr);

    // The name offered ("默认试卷名" unless set).
    void setPaperName(const QString& name);
    QString paperName() const;
    // The chosen type's number; 0 when there is no type.
    int paperTypeId() const;

    void BitBtn5Click(); // "确 定"
    void BitBtn1Click(); // "取 消"

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadTypes();

    db::Database& m_db;
    QLineEdit* m_name;
    QComboBox* m_types;
};

} // namespace korvo::paperbank

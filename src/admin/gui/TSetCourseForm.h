#pragma once

#include <QDialog>
#include <optional>

class QPushButton;
class QTreeWidget;

namespace korvo::app {
struct SessionState;
}

namespace korvo::admin {

// "课程管理": adds, renames and deletes courses, rebuilds a course's full-text index ("全文填充") and
// gives the questions of every course that lack them their texts and web copies ("格式转换"). For
// super users.
class TSetCourseForm : public QDialog
{
    Q_OBJECT
public:
    explicit TSetCourseForm(app::SessionState& session, QWidget* parent = nullptr);

    void AddCourseClick();    // "增加课程"
    void RenameCourseClick(); // "课程改名"
    void DeleteCourseClick(); // "删除课程"
    void FullTextClick();     // "全文填充"
    void ConvertClick();      // "格式转换"

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refill();
    // The one selected course, or nothing after saying `message`.
    std::optional<int> selectedCourse(const QString& message);
    void setBusy(bool busy);

    app::SessionState& m_session;
    QTreeWidget* m_list;
    QList<QPushButton*> m_buttons;
};

} // namespace korvo::admin

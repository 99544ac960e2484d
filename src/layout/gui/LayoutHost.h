#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace korvo::app {
struct SessionState;
}
namespace korvo::db {
class Database;
}

namespace korvo::layout {

// What the layout functions need of the paper-bank window they are called from: the session, the
// connection, the selected papers, the pending change of the selected paper, the window's own
// function for hand-entered papers, and the layout settings file it uses.
class LayoutHost
{
public:
    virtual ~LayoutHost() = default;

    virtual app::SessionState& session() = 0;
    virtual db::Database& database() = 0;
    virtual QWidget* window() = 0;

    virtual QList<int> selectedPaperIds() const = 0;
    virtual bool paperChanged() const = 0;
    virtual void setPaperChanged(bool changed) = 0;
    // "保存试卷"; false after a failure it has told the user of.
    virtual bool saveSelectedPaper() = 0;
    // "修改手工录入的试卷" on the selected paper.
    virtual void editHandEnteredPaper() = 0;

    virtual QString layoutSettingsPath() const = 0;
};

} // namespace korvo::layout

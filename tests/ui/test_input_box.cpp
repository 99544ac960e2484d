/*
 * Tests the input box dialog in two ways: driven through QtDialogs::input, which runs it modally,
 * and built directly to check its widgets. whenInputBoxOpens posts a zero-delay timer that fires
 * inside the modal loop. The timer finds the visible top-level widget named InputBoxDialog and
 * acts on its controls through the object names Edit, OkButton and CancelButton.
 */
#include "ui/gui/InputBoxDialog.h"
#include "ui/gui/QtDialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace korvo::ui;

namespace {

// Looks a child up by object name. A missing child is recorded as a test failure but still
// returned as null.
template <typename T> T* control(QWidget* dialog, const char* name)
{
    T* w = dialog->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Queues steps to run on the input box once its modal loop is running.
void whenInputBoxOpens(std::function<void(QWidget*)> step)
{
    // The timer fires only once input() has started its modal event loop. If no visible box is
    // found at that moment, the test fails instead of hanging.
    QTimer::singleShot(0, [step] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("InputBoxDialog") && w->isVisible())
                return step(w);
        ADD_FAILURE() << "the input box is not open";
    });
}

TEST(InputBox, OkReturnsTheEditedTextCancelReturnsNothing)
{
    QtDialogs dialogs;
    whenInputBoxOpens([](QWidget* box) {
        auto* edit = control<QLineEdit>(box, "Edit");
        EXPECT_EQ(edit->selectedText(), QStringLiteral("默认子目录")); // pre-selected: typing replaces it
        edit->setText(QStringLiteral("第一章"));
        control<QPushButton>(box, "OkButton")->click();
    });
    EXPECT_EQ(dialogs.input(QStringLiteral("请输入子目录名称"), QStringLiteral("子目录名称"),
                            QStringLiteral("默认子目录"), false),
              std::optional<QString>(QStringLiteral("第一章")));

    // On Cancel, input() returns an empty optional, and the default text passed in is still
    // unchanged afterwards.
    QString name = QStringLiteral("默认子目录");
    whenInputBoxOpens([](QWidget* box) {
        control<QLineEdit>(box, "Edit")->setText(QStringLiteral("changed"));
        control<QPushButton>(box, "CancelButton")->click();
    });
    const auto answer =
        dialogs.input(QStringLiteral("请输入子目录名称"), QStringLiteral("子目录名称"), name, false);
    EXPECT_FALSE(answer.has_value());
    EXPECT_EQ(name, QStringLiteral("默认子目录"));
}

TEST(InputBox, MaskedInputHidesTheText)
{
    InputBoxDialog masked(QStringLiteral("口令"), QStringLiteral("请输入目录访问口令："), QString(), true);
    // The last constructor argument selects Password echo mode; false gives Normal.
    EXPECT_EQ(control<QLineEdit>(&masked, "Edit")->echoMode(), QLineEdit::Password);
    InputBoxDialog plain(QStringLiteral("口令"), QStringLiteral("请输入目录访问口令："), QString(), false);
    EXPECT_EQ(control<QLineEdit>(&plain, "Edit")->echoMode(), QLineEdit::Normal);
}

TEST(InputBox, ButtonsAndCaption)
{
    InputBoxDialog box(QStringLiteral("请输入新目录名称"), QStringLiteral("新目录名称"), QStringLiteral("A"),
                       false);
    EXPECT_EQ(box.windowTitle(), QStringLiteral("请输入新目录名称"));
    auto* ok = control<QPushButton>(&box, "OkButton");
    auto* cancel = control<QPushButton>(&box, "CancelButton");
    EXPECT_EQ(ok->text(), QStringLiteral("确定"));
    EXPECT_EQ(cancel->text(), QStringLiteral("取消"));
    // The default button is the one pressed by Enter.
    EXPECT_TRUE(ok->isDefault());
    // Side by side below the edit, OK on the left.
    EXPECT_LT(ok->x(), cancel->x());
    EXPECT_EQ(ok->y(), cancel->y());
    EXPECT_GT(ok->y(), control<QLineEdit>(&box, "Edit")->y());
}

} // namespace

/*
 * The database-server login dialog, where the connection, dial-up and exam-address settings are
 * edited. The constructor builds named widgets. FormActivate fills them once from the view
 * returned by ServerSettingsEditor::activate, which also sets m_remoteAccess; that flag decides
 * whether dial-up entries can be selected or sent back. On OK, input() collects the widget values
 * and hands them to the editor's accept together with a busy callback for the wait cursor. The
 * dialog closes only when the editor reports them accepted. Cancel simply rejects.
 */
#include "app/gui/TLoginForm.h"

#include "app/SessionState.h"
#include "app/Settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvo::app {
namespace {

// Returns the same pointer it was given, so creating, naming and assigning a widget fit in one
// expression; the name is read as Latin-1.
template <typename W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

TLoginForm::TLoginForm(SessionState& session, Settings& settings, QWidget* parent)
    : QDialog(parent), m_session(session), m_editor(session, settings)
{
    setObjectName(QStringLiteral("TLoginForm"));
    setWindowTitle(QStringLiteral("数据库服务器登录"));

    // The database server and its login.
    auto* serverBox = named(new QGroupBox(QStringLiteral("数据库服务器"), this), "GroupBox1");
    auto* serverForm = new QFormLayout(serverBox);
    Edit1 = named(new QLineEdit(serverBox), "Edit1");
    Edit1->setToolTip(QStringLiteral("服务器名称或地址（主机[:端口]），或嵌入式数据库文件的路径"));
    serverForm->addRow(named(new QLabel(QStringLiteral("服务器："), serverBox), "Label1"), Edit1);
    CheckBox1 = named(new QCheckBox(QStringLiteral("NT验证模式"), serverBox), "CheckBox1");
    serverForm->addRow(CheckBox1);
    Label2 = named(new QLabel(QStringLiteral("用户名："), serverBox), "Label2");
    Edit2 = named(new QLineEdit(serverBox), "Edit2");
    serverForm->addRow(Label2, Edit2);
    Label3 = named(new QLabel(QStringLiteral("密码："), serverBox), "Label3");
    Edit3 = named(new QLineEdit(serverBox), "Edit3");
    Edit3->setEchoMode(QLineEdit::Password);
    serverForm->addRow(Label3, Edit3);
    TlsCheckBox = named(new QCheckBox(QStringLiteral("要求加密连接（TLS）"), serverBox), "TlsCheckBox");
    TlsCheckBox->setToolTip(QStringLiteral("数据库服务器不支持加密时不连接（嵌入式数据库文件不受影响）"));
    serverForm->addRow(TlsCheckBox);
    Label4 = named(new QLabel(QStringLiteral("网站IP地址："), serverBox), "Label4");
    Edit4 = named(new QLineEdit(serverBox), "Edit4");
    serverForm->addRow(Label4, Edit4);
    Label5 = named(new QLabel(QStringLiteral("监考端IP地址："), serverBox), "Label5");
    Edit5 = named(new QLineEdit(serverBox), "Edit5");
    serverForm->addRow(Label5, Edit5);
    // The invigilation server is the web server in every installation so far; the value is kept.
    Label5->hide();
    Edit5->hide();

    // Dial-up.
    auto* dialBox = named(new QGroupBox(QStringLiteral("拨号连接"), this), "GroupBox2");
    auto* dialLayout = new QVBoxLayout(dialBox);
    ConnList = named(new QListWidget(dialBox), "ConnList");
    dialLayout->addWidget(ConnList);
    DialUserLabel = named(new QLabel(dialBox), "DialUserLabel");
    DialPasswordLabel = named(new QLabel(dialBox), "DialPasswordLabel");
    DialPhoneLabel = named(new QLabel(dialBox), "DialPhoneLabel");
    dialLayout->addWidget(DialUserLabel);
    dialLayout->addWidget(DialPasswordLabel);
    dialLayout->addWidget(DialPhoneLabel);
    CheckBox2 = named(new QCheckBox(QStringLiteral("使用自动拨号连接网络"), dialBox), "CheckBox2");
    dialLayout->addWidget(CheckBox2);

    // The address this computer uses in exams.
    auto* ipBox = named(new QGroupBox(QStringLiteral("选择考试用IP"), this), "GroupBox3");
    auto* ipLayout = new QVBoxLayout(ipBox);
    ListBox1 = named(new QListWidget(ipBox), "ListBox1");
    ipLayout->addWidget(ListBox1);
    CheckBox3 = named(new QCheckBox(QStringLiteral("使用自动检测IP"), ipBox), "CheckBox3");
    ipLayout->addWidget(CheckBox3);

    BitBtn1 = named(new QPushButton(QStringLiteral("确  定"), this), "BitBtn1");
    BitBtn1->setDefault(true);
    BitBtn2 = named(new QPushButton(QStringLiteral("取   消"), this), "BitBtn2");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    auto* lists = new QHBoxLayout;
    lists->addWidget(dialBox);
    lists->addWidget(ipBox);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(serverBox);
    layout->addLayout(lists);
    layout->addLayout(buttons);

    // toggled is used, so programmatic changes also update the login fields. FormActivate still
    // calls CheckBox1Click directly, because setChecked emits nothing when the state does not
    // change.
    connect(CheckBox1, &QCheckBox::toggled, this, &TLoginForm::CheckBox1Click);
    // textEdited fires only on user typing, not on setText, so loading the stored server in
    // FormActivate leaves the stored web and invigilation addresses alone.
    connect(Edit1, &QLineEdit::textEdited, this, &TLoginForm::Edit1Change);
    // itemClicked comes only from the user; FormActivate calls ConnListClick itself after
    // restoring the stored row.
    connect(ConnList, &QListWidget::itemClicked, this, &TLoginForm::ConnListClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TLoginForm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TLoginForm::BitBtn2Click);
}

void TLoginForm::showEvent(QShowEvent* event)
{
    // Filled before the base class shows the dialog, so the first paint already has the stored
    // values.
    FormActivate();
    QDialog::showEvent(event);
}

void TLoginForm::FormActivate()
{
    // Once only: activation comes back after every message box, and must not undo what was typed.
    if (m_activated)
        return;
    m_activated = true;

    const ServerSettingsView view = m_editor.activate();
    m_remoteAccess = view.remoteAccess;
    ConnList->clear();
    ConnList->addItems(view.connList);
    // The stored entry is restored only when dial-up is available and the view found it (row ≥ 0).
    if (m_remoteAccess && view.connListRow >= 0) {
        ConnList->setCurrentRow(view.connListRow);
        ConnListClick();
    }

    CheckBox1->setChecked(view.stored.ntLogin);
    CheckBox1Click();

    ListBox1->clear();
    ListBox1->addItems(view.localAddresses);
    // With row −1 nothing is current, so input() leaves localIP empty unless the user picks an
    // address.
    if (view.localAddressRow >= 0)
        ListBox1->setCurrentRow(view.localAddressRow);

    CheckBox3->setChecked(view.stored.autoCheckIP);
    Edit1->setText(view.stored.server);
    Edit2->setText(view.stored.login);
    Edit3->setText(view.stored.password);
    TlsCheckBox->setChecked(view.stored.requireTls);
    Edit4->setText(view.stored.webServerIP);
    Edit5->setText(view.stored.watchServerIP);
    CheckBox2->setChecked(view.stored.dialUp);
}

void TLoginForm::CheckBox1Click()
{
    // With the operating-system login no database login is sent.
    const bool enabled = !CheckBox1->isChecked();
    // Cast to one pointer type because the initializer list must hold a single element type.
    for (QWidget* w : {static_cast<QWidget*>(Label2), static_cast<QWidget*>(Edit2),
                       static_cast<QWidget*>(Label3), static_cast<QWidget*>(Edit3)})
        w->setEnabled(enabled);
}

void TLoginForm::Edit1Change(const QString& text)
{
    // The web and invigilation servers usually run on the database server's machine. An embedded
    // database file names no machine, and a database port is no web port.
    const QString host = ConnectionTarget::hostOf(text);
    // An empty host, for example from an embedded database file path, leaves both address fields
    // as they are; otherwise whatever was typed there is overwritten.
    if (host.isEmpty())
        return;
    Edit4->setText(host);
    Edit5->setText(host);
}

void TLoginForm::ConnListClick()
{
    // Cleared first, so a deselected item, unavailable dial-up or an entry without credentials
    // leaves the details blank.
    DialUserLabel->clear();
    DialPasswordLabel->clear();
    DialPhoneLabel->clear();
    QListWidgetItem* item = ConnList->currentItem();
    if (!m_remoteAccess || !item || !item->isSelected())
        return;
    const DialEntryDetails details = m_editor.selectEntry(item->text());
    if (!details.credentials)
        return;
    DialUserLabel->setText(QStringLiteral("用户名: ") + details.user);
    // The saved password is only shown as present, never in clear.
    DialPasswordLabel->setText(QStringLiteral("密码: ") +
                               (details.password.isEmpty() ? QString() : QStringLiteral("******")));
    if (details.phone)
        DialPhoneLabel->setText(QStringLiteral("电话号码：") + *details.phone);
}

ServerSettingsInput TLoginForm::input() const
{
    ServerSettingsInput in;
    in.server = Edit1->text();
    in.ntLogin = CheckBox1->isChecked();
    in.login = Edit2->text();
    in.password = Edit3->text();
    in.requireTls = TlsCheckBox->isChecked();
    in.webServerIP = Edit4->text();
    in.watchServerIP = Edit5->text();
    in.dialUp = CheckBox2->isChecked();
    // The dial-up entry is sent only while dial-up is available and an item is actually selected;
    // otherwise dialUpEntry keeps its default.
    if (QListWidgetItem* item = ConnList->currentItem(); m_remoteAccess && item && item->isSelected())
        in.dialUpEntry = item->text();
    in.autoCheckIP = CheckBox3->isChecked();
    // Likewise, only a selected address is sent as the fixed local address.
    if (QListWidgetItem* item = ListBox1->currentItem(); item && item->isSelected())
        in.localIP = item->text();
    return in;
}

void TLoginForm::BitBtn1Click()
{
    // The editor calls the callback around its connection attempt to switch the wait cursor on and
    // off.
    const ServerSettingsEditor::Result result =
        m_editor.accept(input(), [this](bool busy) { setBusy(busy); });
    // The editor may clear auto-dial even when it refuses the settings, so the box is unticked
    // before the accepted check.
    if (result.dialUpCleared)
        CheckBox2->setChecked(false);
    // Refused settings keep the dialog open with the user's entries for correction.
    if (result.accepted)
        accept();
}

void TLoginForm::BitBtn2Click()
{
    reject();
}

void TLoginForm::setBusy(bool busy)
{
    if (busy) {
        // Set on the button too, because a widget's own cursor would otherwise show over it.
        setCursor(Qt::WaitCursor);
        BitBtn1->setCursor(Qt::WaitCursor);
        // Let the cursor show before the connection attempt blocks (bounded by the connection time-out).
        QApplication::processEvents();
    } else {
        unsetCursor();
        BitBtn1->unsetCursor();
    }
}

} // namespace korvo::app

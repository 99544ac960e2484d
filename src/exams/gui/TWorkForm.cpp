#include "exams/gui/TWorkForm.h"

#include "app/SessionState.h"
#include "exams/WaitingRoom.h"
#include "exams/gui/ExamWidgets.h"
#include "exams/gui/TAnswerForm.h"
#include "questionbank/MediaNames.h"
#include "questionbank/gui/TMEDIAForm.h"
#include "ui/DialogService.h"
#include "word/gui/DocumentView.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvo::exams {

namespace {

QScrollArea* scrollBox(QWidget* parent, QWidget* inner, const char* name)
{
    auto* box = new QScrollArea(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setWidgetResizable(true);
    box->setWidget(inner);
    return box;
}

// The system's gradient active caption colour, for the text of answered questions already visited.
const QColor VisitedAnsweredText(0xb9, 0xd1, 0xea);

} // namespace

TWorkForm::TWorkForm(app::SessionState& session, CandidateStore& store, const ExamTicket& ticket,
                     QWidget* parent)
    : QDialog(parent), m_session(session), m_ticket(ticket), m_exam(store, ticket.examId, ticket.courseId)
{
    setObjectName(QStringLiteral("TWorkForm"));
    setWindowTitle(QStringLiteral("登录考试"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(1000, 700);

    m_list = new QTableWidget(this);
    m_list->setObjectName(QStringLiteral("DBGrid1"));
    m_list->setColumnCount(2);
    m_list->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("题型")});
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->verticalHeader()->hide();
    m_list->setMaximumWidth(180);

    auto* right = new QWidget(this);
    m_question = new word::DocumentView(right);
    m_question->setObjectName(QStringLiteral("OleContainer1"));
    m_answer = new word::DocumentView(right);
    m_answer->setObjectName(QStringLiteral("OleContainer2"));
    auto* controls = new QHBoxLayout;
    buildAnswerControls(right, controls);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->addWidget(scrollBox(right, m_question, "ScrollBox1"), 3);
    rightLayout->addLayout(controls);
    rightLayout->addWidget(scrollBox(right, m_answer, "ScrollBox2"), 2);

    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("StatusBar1"));
    m_endPanel = new QLabel(ExamSession::InitialEndText, m_status);
    m_endPanel->setObjectName(QStringLiteral("StatusPanel1"));
    m_nowPanel = new QLabel(ExamSession::InitialNowText, m_status);
    m_nowPanel->setObjectName(QStringLiteral("StatusPanel2"));
    for (QLabel* panel : {m_endPanel, m_nowPanel}) {
        panel->setFixedWidth(350);
        panel->setAlignment(Qt::AlignCenter);
        m_status->addPermanentWidget(panel);
    }

    auto* body = new QHBoxLayout;
    body->addWidget(m_list);
    body->addWidget(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(m_status);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(ExamSession::TickIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &TWorkForm::Timer1Timer);
    connect(m_list, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        if (row != previous)
            rowChanged(row);
    });
    m_exam.setSaveObserver([this](const CandidateAnswer& answer, CandidateStore::Save) {
        for (int r = 0; r < m_exam.questions().size(); ++r)
            if (m_exam.questions()[r].questionId == answer.questionId)
                drawRow(r);
    });
}

TWorkForm::~TWorkForm()
{
    m_files.remove();
}

void TWorkForm::buildAnswerControls(QWidget* parent, QLayout* row)
{
    m_media = new QToolButton(parent);
    m_media->setObjectName(QStringLiteral("SpeedButton1"));
    m_media->setToolTip(QStringLiteral("多媒体内容"));
    m_media->setText(QStringLiteral("♪"));
    m_media->setAutoRaise(true);
    connect(m_media, &QToolButton::clicked, this, &TWorkForm::SpeedButton1Click);

    m_trueFalseGroup = new QGroupBox(QStringLiteral("判断题答案"), parent);
    m_trueFalseGroup->setObjectName(QStringLiteral("RadioGroup1"));
    m_trueFalse = new QButtonGroup(m_trueFalseGroup);
    auto* tfLayout = new QVBoxLayout(m_trueFalseGroup);
    const QString tfItems[] = {AnswerForms::TrueItem, AnswerForms::FalseItem};
    for (int i = 0; i < 2; ++i) {
        auto* radio = new QRadioButton(tfItems[i], m_trueFalseGroup);
        radio->setObjectName(QStringLiteral("RadioGroup1Item%1").arg(i));
        m_trueFalse->addButton(radio, i);
        tfLayout->addWidget(radio);
    }

    m_singleGroup = new QGroupBox(QStringLiteral("单项选择题答案"), parent);
    m_singleGroup->setObjectName(QStringLiteral("RadioGroup2"));
    m_single = new QButtonGroup(m_singleGroup);
    m_singleLayout = new QGridLayout(m_singleGroup);

    m_multipleGroup = new QGroupBox(QStringLiteral("多项选择题答案"), parent);
    m_multipleGroup->setObjectName(QStringLiteral("GroupBox1"));
    auto* boxes = new QGridLayout(m_multipleGroup);
    for (int i = 0; i < 6; ++i) {
        auto* box = new QCheckBox(QString(OptionOrder::letter(i)), m_multipleGroup);
        box->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        boxes->addWidget(box, i / 3, i % 3);
        m_boxes << box;
    }

    m_blank = makeButton(parent, QStringLiteral("不答此题空缺答案"), "Button6");
    m_write = makeButton(parent, QStringLiteral("撰写答案"), "Button1");
    QPushButton* leave = makeButton(parent, QStringLiteral("退出考试"), "Button2");
    connect(m_blank, &QPushButton::clicked, this, &TWorkForm::Button6Click);
    connect(m_write, &QPushButton::clicked, this, &TWorkForm::Button1Click);
    connect(leave, &QPushButton::clicked, this, &QDialog::close);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_blank);
    buttons->addWidget(m_write);
    buttons->addWidget(leave);
    row->addWidget(m_media);
    row->addWidget(m_trueFalseGroup);
    row->addWidget(m_singleGroup);
    row->addWidget(m_multipleGroup);
    static_cast<QHBoxLayout*>(row)->addLayout(buttons);
    setGroupsEnabled(false, false, 0);
    m_media->setEnabled(false);
    m_write->setEnabled(false);
}

void TWorkForm::say(const QString& text)
{
    ui::DialogService::instance().message(QString(), text, ui::Icon::None);
}

void TWorkForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_loaded && !m_closing)
        FormShow();
}

void TWorkForm::FormShow()
{
    const QString dir = m_session.TempDir.isEmpty() ? QDir::tempPath() : m_session.TempDir;
    m_files = ExamScratchFiles::make(dir);
    m_files.resetAnswerFile();
    const ExamSession::Open opened = m_exam.open();
    if (opened != ExamSession::Open::Ready) {
        say(opened == ExamSession::Open::NotAdmitted ? ExamSelection::NotTakenText
                                                     : WaitingRoom::AdmissionFailedText);
        m_closed = true;
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    const QList<ExamQuestion>& questions = m_exam.questions();
    const QSignalBlocker quiet(m_list);
    m_list->setRowCount(int(questions.size()));
    for (int r = 0; r < questions.size(); ++r) {
        m_list->setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
        m_list->setItem(r, 1, new QTableWidgetItem(m_exam.typeName(questions[r].type)));
    }
    m_visited.clear();
    m_loaded = true;
    for (int r = 0; r < questions.size(); ++r)
        drawRow(r);
    if (!questions.isEmpty()) {
        m_list->setCurrentCell(0, 0);
        rowChanged(0);
    }
    m_timer->start();
}

AnswerForms::Target TWorkForm::targetOf(int row) const
{
    const ExamQuestion& q = m_exam.questions()[row];
    const auto answer = m_exam.answerFor(q.questionId);
    return {answer ? answer->answerRowId : 0, q.questionId, q.type};
}

void TWorkForm::showQuestionAt(int row)
{
    m_list->setCurrentCell(row, 0);
}

void TWorkForm::rowChanged(int row)
{
    if (!m_loaded)
        return;
    saveCurrent();
    if (row < 0 || row >= m_exam.questions().size())
        return;
    m_current = row;
    const ExamQuestion& q = m_exam.questions()[row];

    const auto document = m_exam.questionDocument(q.questionId);
    if (document && !document->isEmpty()) {
        ExamScratchFiles::writePrivate(m_files.questionFile, *document);
        m_question->loadDocx(*document);
    } else {
        m_question->clear();
    }

    const auto answer = m_exam.answerFor(q.questionId);
    if (!answer)
        say(ExamSession::NoAnswerRowText);
    const StoredAnswer stored = answer.value_or(StoredAnswer{});
    m_controls = AnswerControls::forQuestion(q.type, q.answerCount);
    for (const QString& message : m_controls.messages)
        say(message);

    clearChoices();
    m_writtenChanged = false;
    switch (m_controls.group) {
    case AnswerControls::Group::TrueFalse:
        if (QAbstractButton* item = m_trueFalse->button(AnswerForms::trueFalseItem(stored)))
            item->setChecked(true);
        setGroupsEnabled(true, false, 0);
        m_answer->clear();
        break;
    case AnswerControls::Group::SingleChoice:
        if (!m_controls.singleChoiceItems.isEmpty())
            loadSingleChoiceItems(m_controls.singleChoiceItems);
        if (QAbstractButton* item = m_single->button(AnswerForms::singleChoiceItem(stored, q.answerCount)))
            item->setChecked(true);
        setGroupsEnabled(false, true, 0);
        m_answer->clear();
        break;
    case AnswerControls::Group::MultipleChoice: {
        const std::array<bool, 6> ticks = AnswerForms::ticks(stored);
        for (int i = 0; i < 6; ++i)
            m_boxes[i]->setChecked(ticks[i]);
        setGroupsEnabled(false, false, m_controls.multipleChoiceBoxes);
        m_answer->clear();
        break;
    }
    case AnswerControls::Group::Written: {
        setGroupsEnabled(false, false, 0);
        QByteArray bytes = answer ? m_exam.answerDocument(q.questionId).value_or(QByteArray()) : QByteArray();
        if (bytes.isEmpty())
            bytes = ExamScratchFiles::emptyDocument();
        ExamScratchFiles::writePrivate(m_files.answerFile, bytes);
        m_answer->loadDocx(bytes);
        break;
    }
    }
    if (!m_controls.enabled)
        setGroupsEnabled(false, false, 0);
    m_write->setEnabled(m_controls.group == AnswerControls::Group::Written && answer.has_value());

    m_media->setEnabled(q.hasMedia);
    m_visited.insert(row);
    drawRow(row);
    if (q.hasMedia)
        QTimer::singleShot(0, this, &TWorkForm::SpeedButton1Click);
}

void TWorkForm::loadSingleChoiceItems(const QString& letters)
{
    m_singleLetters = letters;
    for (QAbstractButton* old : m_single->buttons()) {
        m_single->removeButton(old);
        delete old;
    }
    // Three columns filled column by column, so that the letters read alphabetically row by row.
    const int rows = (int(letters.size()) + 2) / 3;
    for (int i = 0; i < letters.size(); ++i) {
        auto* radio = new QRadioButton(QString(letters[i]), m_singleGroup);
        radio->setObjectName(QStringLiteral("RadioGroup2Item%1").arg(i));
        m_single->addButton(radio, i);
        m_singleLayout->addWidget(radio, i % rows, i / rows);
    }
}

void TWorkForm::clearChoices()
{
    for (QButtonGroup* group : {m_trueFalse, m_single}) {
        group->setExclusive(false);
        for (QAbstractButton* b : group->buttons())
            b->setChecked(false);
        group->setExclusive(true);
    }
    for (QCheckBox* box : m_boxes)
        box->setChecked(false);
}

void TWorkForm::setGroupsEnabled(bool trueFalse, bool single, int multipleBoxes)
{
    m_trueFalseGroup->setEnabled(trueFalse);
    m_singleGroup->setEnabled(single);
    m_multipleGroup->setEnabled(multipleBoxes > 0);
    for (int i = 0; i < 6; ++i)
        m_boxes[i]->setEnabled(i < multipleBoxes);
}

std::optional<CandidateAnswer> TWorkForm::answerOnScreen() const
{
    if (m_current < 0 || !m_controls.enabled)
        return std::nullopt;
    const AnswerForms::Target target = targetOf(m_current);
    if (target.answerRowId == 0)
        return std::nullopt;
    switch (m_controls.group) {
    case AnswerControls::Group::TrueFalse:
        return AnswerForms::trueFalse(target, m_trueFalse->checkedId());
    case AnswerControls::Group::SingleChoice:
        return AnswerForms::singleChoice(target, m_exam.questions()[m_current].answerCount,
                                         m_single->checkedId());
    case AnswerControls::Group::MultipleChoice: {
        std::array<bool, 6> ticked{};
        for (int i = 0; i < 6; ++i)
            ticked[i] = m_boxes[i]->isEnabled() && m_boxes[i]->isChecked();
        return AnswerForms::multipleChoice(target, ticked);
    }
    case AnswerControls::Group::Written:
        if (!m_writtenChanged)
            return std::nullopt;
        return AnswerForms::written(target, m_answer->toDocx());
    }
    return std::nullopt;
}

void TWorkForm::saveCurrent()
{
    if (!m_loaded)
        return;
    if (const auto answer = answerOnScreen())
        giveAnswer(*answer);
}

void TWorkForm::giveAnswer(const CandidateAnswer& answer)
{
    const CandidateStore::Save result = m_exam.give(answer);
    if (answer.isWritten())
        m_writtenChanged = false; // saved or held for sending
    switch (result) {
    case CandidateStore::Save::Saved:
    case CandidateStore::Save::Offline:
        break;
    case CandidateStore::Save::Failed:
    case CandidateStore::Save::NotYours:
        say(ExamSession::SaveFailedText);
        break;
    case CandidateStore::Save::TooLate:
        QTimer::singleShot(0, this, &TWorkForm::leaveForTimeUp);
        break;
    }
    showNotice();
}

bool TWorkForm::isAnswered(int row) const
{
    const ExamQuestion& q = m_exam.questions()[row];
    const auto answer = m_exam.answerFor(q.questionId);
    return answer && AnswerForms::countsAsAnswered(q.type, *answer);
}

void TWorkForm::drawRow(int row)
{
    if (row < 0 || row >= m_list->rowCount())
        return;
    const bool answered = isAnswered(row);
    const bool visited = m_visited.contains(row);
    for (int c = 0; c < m_list->columnCount(); ++c) {
        QTableWidgetItem* item = m_list->item(row, c);
        if (!item)
            continue;
        if (answered && visited) {
            item->setBackground(QColor(Qt::blue));
            item->setForeground(VisitedAnsweredText);
        } else if (answered) {
            item->setBackground(QBrush());
            item->setForeground(QColor(Qt::black));
        } else {
            item->setBackground(QBrush());
            item->setForeground(QBrush());
        }
    }
}

void TWorkForm::showNotice()
{
    if (m_connectionTrouble)
        m_status->showMessage(ExamSession::ConnectionNoticeText);
    else if (m_exam.unsaved() > 0)
        m_status->showMessage(ExamSession::unsavedNotice(m_exam.unsaved()));
    else
        m_status->clearMessage();
}

void TWorkForm::Timer1Timer()
{
    if (m_closing || !m_loaded)
        return;
    // The written answer being typed is kept safe while the answer window is open.
    if (m_answerWindow && m_current >= 0) {
        const AnswerForms::Target target = targetOf(m_current);
        if (target.answerRowId != 0)
            m_exam.give(AnswerForms::written(target, m_answerWindow->document()));
    }
    const ExamSession::Tick t = m_exam.tick();
    if (!t.ran)
        return;
    m_connectionTrouble = !t.reached;
    if (t.reached) {
        m_endPanel->setText(t.endText);
        m_nowPanel->setText(t.nowText);
    }
    showNotice();
    if (t.otherWorkstation) {
        m_timer->stop();
        say(ExamSession::OtherWorkstationNoticeText);
        close();
        return;
    }
    if (t.timeUp)
        leaveForTimeUp();
}

void TWorkForm::leaveForTimeUp()
{
    if (m_closing || m_closed)
        return;
    m_timer->stop();
    if (m_answerWindow) {
        // Closing it writes the answer file; Button1Click then sends it and comes back here.
        m_answerWindow->reject();
        return;
    }
    say(ExamSession::TimeUpText);
    close();
}

void TWorkForm::Button6Click()
{
    if (m_current < 0)
        return;
    clearChoices();
    if (m_controls.group != AnswerControls::Group::Written)
        return;
    const ui::Answer a = ui::DialogService::instance().ask(
        QStringLiteral("确认！"), ExamSession::ClearWrittenQuestion, ui::Buttons::YesNo, ui::Icon::Warning);
    if (a != ui::Answer::Yes)
        return;
    m_files.resetAnswerFile();
    m_answer->loadDocx(ExamScratchFiles::emptyDocument());
    m_writtenChanged = true;
}

void TWorkForm::Button1Click()
{
    if (m_current < 0 || m_controls.group != AnswerControls::Group::Written)
        return;
    {
        TAnswerForm form(m_files.answerFile, this);
        m_answerWindow = &form;
        form.exec();
        m_answerWindow = nullptr;
        m_answer->loadDocx(form.document());
    }
    m_writtenChanged = true;
    saveCurrent();
    if (m_exam.timeIsUp())
        leaveForTimeUp();
}

void TWorkForm::SpeedButton1Click()
{
    if (m_current < 0 || !m_exam.questions()[m_current].hasMedia)
        return;
    questionbank::TMEDIAForm player(questionbank::MediaNames::webAddress(
                                        m_session.WebServerIP, m_exam.questions()[m_current].mediaFileName),
                                    this);
    player.exec();
}

void TWorkForm::closeEvent(QCloseEvent* event)
{
    if (m_closed) {
        QDialog::closeEvent(event);
        return;
    }
    if (m_closing) {
        event->ignore();
        return;
    }
    m_closing = true;
    saveCurrent();
    m_timer->stop();
    const int unsaved = m_exam.close();
    if (unsaved > 0 && !m_exam.timeIsUp()) {
        const ui::Answer a = ui::DialogService::instance().ask(QStringLiteral("确认！"),
                                                               ExamSession::closeWithUnsavedQuestion(unsaved),
                                                               ui::Buttons::YesNo, ui::Icon::Warning);
        if (a != ui::Answer::Yes) {
            m_closing = false;
            m_timer->start();
            event->ignore();
            return;
        }
    }
    m_files.remove();
    m_closed = true;
    QDialog::closeEvent(event);
}

void TWorkForm::reject()
{
    if (m_closed)
        QDialog::reject();
    else
        close();
}

} // namespace korvo::exams

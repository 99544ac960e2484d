/*
 * Builds the shared exam window and keeps the screen and the script's stored answers in step. It
 * lays out the question list, the question and answer panes, the answer controls and the status
 * bar. Control runs from a change of list row to rowChanged, which first saves what is on screen
 * for the question being left and then loads the new question's document, stored answer and
 * control set. Saving goes through answerOnScreen, giveAnswer and the script's give, and the
 * outcome goes to the subclass's saveResult. m_loaded gates every path until showQuestions has
 * filled the list. m_current and m_controls always describe the question on screen.
 */
#include "exams/gui/ExamAnswerWindow.h"

#include "app/SessionState.h"
#include "exams/ExamSession.h"
#include "exams/gui/ExamWidgets.h"
#include "exams/gui/TAnswerForm.h"
#include "questionbank/MediaNames.h"
#include "questionbank/gui/TMEDIAForm.h"
#include "ui/DialogService.h"
#include "word/gui/DocumentView.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvo::exams {

namespace {

QScrollArea* scrollBox(QWidget* parent, QWidget* inner, const char* name)
{
    // The view resizes with the box, so a document larger than the pane scrolls instead of being
    // clipped.
    auto* box = new QScrollArea(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setWidgetResizable(true);
    box->setWidget(inner);
    return box;
}

// The system's gradient active caption colour, for the text of answered questions already visited.
const QColor VisitedAnsweredText(0xb9, 0xd1, 0xea);

} // namespace

ExamAnswerWindow::ExamAnswerWindow(app::SessionState& session, OptionOrder::Variant variant,
                                   const ButtonTexts& texts, QWidget* parent)
    : QDialog(parent), m_session(session), m_variant(variant)
{
    // Drops the "?" button from the title bar and leaves the other window flags as they are.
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
    buildAnswerControls(right, controls, texts);
    auto* rightLayout = new QVBoxLayout(right);
    // The stretch factors 3 and 2 give the question pane three fifths of the height left by the
    // controls and the answer pane two fifths.
    rightLayout->addWidget(scrollBox(right, m_question, "ScrollBox1"), 3);
    rightLayout->addLayout(controls);
    rightLayout->addWidget(scrollBox(right, m_answer, "ScrollBox2"), 2);

    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("StatusBar1"));
    m_endPanel = new QLabel(m_status);
    m_endPanel->setObjectName(QStringLiteral("StatusPanel1"));
    m_nowPanel = new QLabel(m_status);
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
    // Moving between the columns of one row also emits this signal, so only a change of row
    // reaches rowChanged.
    connect(m_list, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        if (row != previous)
            rowChanged(row);
    });
}

ExamAnswerWindow::~ExamAnswerWindow()
{
    // Calls m_files.remove() again here, so the scratch files are also handled when the window is
    // destroyed without passing through a subclass's close handling.
    m_files.remove();
}

void ExamAnswerWindow::buildAnswerControls(QWidget* parent, QLayout* row, const ButtonTexts& texts)
{
    m_media = new QToolButton(parent);
    m_media->setObjectName(QStringLiteral("SpeedButton1"));
    m_media->setToolTip(QStringLiteral("多媒体内容"));
    m_media->setText(QStringLiteral("♪"));
    m_media->setAutoRaise(true);
    connect(m_media, &QToolButton::clicked, this, &ExamAnswerWindow::SpeedButton1Click);

    m_trueFalseGroup = new QGroupBox(QStringLiteral("判断题答案"), parent);
    m_trueFalseGroup->setObjectName(QStringLiteral("RadioGroup1"));
    m_trueFalse = new QButtonGroup(m_trueFalseGroup);
    auto* tfLayout = new QVBoxLayout(m_trueFalseGroup);
    // The button ids 0 and 1 are the indices that AnswerForms::trueFalseItem returns and that
    // AnswerForms::trueFalse receives as checkedId.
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
    // Six boxes in two rows of three: box i goes to row i / 3 and column i % 3, so box 4 (the
    // fifth letter) sits at row 1, column 1.
    for (int i = 0; i < 6; ++i) {
        auto* box = new QCheckBox(QString(OptionOrder::letter(i)), m_multipleGroup);
        box->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        boxes->addWidget(box, i / 3, i % 3);
        m_boxes << box;
    }

    m_blank = makeButton(parent, texts.blank, "Button6");
    m_write = makeButton(parent, texts.write, "Button1");
    connect(m_blank, &QPushButton::clicked, this, &ExamAnswerWindow::Button6Click);
    connect(m_write, &QPushButton::clicked, this, &ExamAnswerWindow::Button1Click);

    m_buttons = new QVBoxLayout;
    m_buttons->addWidget(m_blank);
    m_buttons->addWidget(m_write);
    row->addWidget(m_media);
    row->addWidget(m_trueFalseGroup);
    row->addWidget(m_singleGroup);
    row->addWidget(m_multipleGroup);
    // The caller must pass a QHBoxLayout, because QLayout has no addLayout.
    static_cast<QHBoxLayout*>(row)->addLayout(m_buttons);
    // Every control starts disabled until rowChanged shows a question and enables what its type
    // needs.
    setGroupsEnabled(false, false, 0);
    m_media->setEnabled(false);
    m_write->setEnabled(false);
}

void ExamAnswerWindow::say(const QString& text)
{
    ui::DialogService::instance().message(QString(), text, ui::Icon::None);
}

void ExamAnswerWindow::makeScratchFiles()
{
    // An empty session temp folder falls back to the system's temporary path.
    const QString dir = m_session.TempDir.isEmpty() ? QDir::tempPath() : m_session.TempDir;
    m_files = ExamScratchFiles::make(dir);
    m_files.resetAnswerFile();
}

void ExamAnswerWindow::showQuestions()
{
    const QList<ExamQuestion>& questions = script().questions();
    // The blocker lasts to the end of the function, so neither filling the rows nor
    // setCurrentCell(0, 0) fires rowChanged. That is why rowChanged(0) is called directly below.
    const QSignalBlocker quiet(m_list);
    m_list->setRowCount(int(questions.size()));
    for (int r = 0; r < questions.size(); ++r) {
        m_list->setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
        m_list->setItem(r, 1, new QTableWidgetItem(script().typeName(questions[r].type)));
    }
    m_visited.clear();
    // Set before drawing, because drawRow only colours items that exist and rowChanged returns at
    // once while m_loaded is false.
    m_loaded = true;
    for (int r = 0; r < questions.size(); ++r)
        drawRow(r);
    if (!questions.isEmpty()) {
        m_list->setCurrentCell(0, 0);
        rowChanged(0);
    }
}

AnswerForms::Target ExamAnswerWindow::targetOf(int row) const
{
    const ExamQuestion& q = script().questions()[row];
    const auto answer = script().answerFor(q.questionId);
    // An answer row id of 0 means the question has no answer row, and answerOnScreen then saves
    // nothing.
    return {answer ? answer->answerRowId : 0, q.questionId, q.type};
}

void ExamAnswerWindow::showQuestionAt(int row)
{
    m_list->setCurrentCell(row, 0);
}

void ExamAnswerWindow::rowChanged(int row)
{
    if (!m_loaded)
        return;
    // Must come before m_current and m_controls are replaced, because saveCurrent reads the
    // question being left through them. A row out of range still saves, then leaves m_current
    // unchanged.
    saveCurrent();
    if (row < 0 || row >= script().questions().size())
        return;
    m_current = row;
    const ExamQuestion& q = script().questions()[row];

    const auto document = script().questionDocument(q.questionId);
    if (document && !document->isEmpty()) {
        // The question document is also written to the question scratch file, and the view loads
        // it from memory. With no document or an empty one, the pane is cleared.
        ExamScratchFiles::writePrivate(m_files.questionFile, *document);
        m_question->loadDocx(*document);
    } else {
        m_question->clear();
    }

    const auto answer = script().answerFor(q.questionId);
    if (!answer)
        say(ExamSession::NoAnswerRowText);
    // With no answer row the candidate is told and the controls start blank from a default
    // StoredAnswer. For written questions the Write button then stays disabled.
    const StoredAnswer stored = answer.value_or(StoredAnswer{});
    m_controls = AnswerControls::forQuestion(q.type, q.answerCount, m_variant);
    for (const QString& message : m_controls.messages)
        say(message);

    clearChoices();
    // A freshly loaded written answer counts as unchanged, so merely passing through the question
    // does not write it back.
    m_writtenChanged = false;
    switch (m_controls.group) {
    case AnswerControls::Group::TrueFalse:
        if (QAbstractButton* item = m_trueFalse->button(AnswerForms::trueFalseItem(stored)))
            item->setChecked(true);
        setGroupsEnabled(true, false, 0);
        m_answer->clear();
        break;
    case AnswerControls::Group::SingleChoice:
        // The single-choice buttons are rebuilt only when the control set names letters; otherwise
        // the previous question's buttons stay.
        if (!m_controls.singleChoiceItems.isEmpty())
            loadSingleChoiceItems(m_controls.singleChoiceItems);
        if (QAbstractButton* item =
                m_single->button(AnswerForms::singleChoiceItem(stored, q.answerCount, m_variant)))
            item->setChecked(true);
        setGroupsEnabled(false, true, 0);
        m_answer->clear();
        break;
    case AnswerControls::Group::MultipleChoice: {
        // All six ticks are restored, but only the first multipleChoiceBoxes boxes are enabled,
        // and answerOnScreen ignores disabled boxes.
        const std::array<bool, 6> ticks = AnswerForms::ticks(stored);
        for (int i = 0; i < 6; ++i)
            m_boxes[i]->setChecked(ticks[i]);
        setGroupsEnabled(false, false, m_controls.multipleChoiceBoxes);
        m_answer->clear();
        break;
    }
    case AnswerControls::Group::Written: {
        setGroupsEnabled(false, false, 0);
        QByteArray bytes =
            answer ? script().answerDocument(q.questionId).value_or(QByteArray()) : QByteArray();
        if (bytes.isEmpty())
            bytes = ExamScratchFiles::emptyDocument();
        ExamScratchFiles::writePrivate(m_files.answerFile, bytes);
        m_answer->loadDocx(bytes);
        break;
    }
    }
    // A disabled control set switches off every group, and answerOnScreen then returns nothing, so
    // this question is never saved from the screen.
    if (!m_controls.enabled)
        setGroupsEnabled(false, false, 0);
    m_write->setEnabled(m_controls.group == AnswerControls::Group::Written && answer.has_value());

    m_media->setEnabled(q.hasMedia);
    m_visited.insert(row);
    drawRow(row);
    if (q.hasMedia)
        QTimer::singleShot(0, this, &ExamAnswerWindow::SpeedButton1Click);
}

void ExamAnswerWindow::loadSingleChoiceItems(const QString& letters)
{
    for (QAbstractButton* old : m_single->buttons()) {
        m_single->removeButton(old);
        // The old buttons are deleted, not only removed from the group, so they also leave the
        // layout and the box.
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

void ExamAnswerWindow::clearChoices()
{
    for (QButtonGroup* group : {m_trueFalse, m_single}) {
        // An exclusive group will not let its checked button be unchecked, so exclusivity is
        // switched off while every button is cleared.
        group->setExclusive(false);
        for (QAbstractButton* b : group->buttons())
            b->setChecked(false);
        group->setExclusive(true);
    }
    for (QCheckBox* box : m_boxes)
        box->setChecked(false);
}

void ExamAnswerWindow::setGroupsEnabled(bool trueFalse, bool single, int multipleBoxes)
{
    m_trueFalseGroup->setEnabled(trueFalse);
    m_singleGroup->setEnabled(single);
    m_multipleGroup->setEnabled(multipleBoxes > 0);
    for (int i = 0; i < 6; ++i)
        m_boxes[i]->setEnabled(i < multipleBoxes);
}

std::optional<CandidateAnswer> ExamAnswerWindow::answerOnScreen() const
{
    // Nothing is saved before a question has been shown or while its controls are disabled.
    if (m_current < 0 || !m_controls.enabled)
        return std::nullopt;
    const AnswerForms::Target target = targetOf(m_current);
    if (target.answerRowId == 0)
        return std::nullopt;
    switch (m_controls.group) {
    case AnswerControls::Group::TrueFalse:
        return AnswerForms::trueFalse(target, m_trueFalse->checkedId());
    case AnswerControls::Group::SingleChoice:
        return AnswerForms::singleChoice(target, script().questions()[m_current].answerCount,
                                         m_single->checkedId(), m_variant);
    case AnswerControls::Group::MultipleChoice: {
        std::array<bool, 6> ticked{};
        for (int i = 0; i < 6; ++i)
            ticked[i] = m_boxes[i]->isEnabled() && m_boxes[i]->isChecked();
        return AnswerForms::multipleChoice(target, ticked);
    }
    case AnswerControls::Group::Written:
        // A written answer is sent only after Button6Click or Button1Click has marked it changed,
        // so the document is not re-sent on every move.
        if (!m_writtenChanged)
            return std::nullopt;
        return AnswerForms::written(target, m_answer->toDocx());
    }
    return std::nullopt;
}

void ExamAnswerWindow::saveCurrent()
{
    if (!m_loaded)
        return;
    if (const auto answer = answerOnScreen())
        giveAnswer(*answer);
}

void ExamAnswerWindow::giveAnswer(const CandidateAnswer& answer)
{
    const CandidateStore::Save result = script().give(answer);
    // Reset whatever the result, so the same written answer is not given again on the next move.
    if (answer.isWritten())
        m_writtenChanged = false; // saved or held for sending
    // Redraws every row holding this question, so its colour follows the new stored answer before
    // the subclass reports the outcome.
    drawQuestion(answer.questionId);
    saveResult(answer, result);
}

bool ExamAnswerWindow::isAnswered(int row) const
{
    const ExamQuestion& q = script().questions()[row];
    const auto answer = script().answerFor(q.questionId);
    // With no answer row the question never counts as answered; otherwise AnswerForms decides by
    // question type.
    return answer && AnswerForms::countsAsAnswered(q.type, *answer);
}

void ExamAnswerWindow::drawRow(int row)
{
    if (row < 0 || row >= m_list->rowCount())
        return;
    const bool answered = isAnswered(row);
    const bool visited = m_visited.contains(row);
    for (int c = 0; c < m_list->columnCount(); ++c) {
        QTableWidgetItem* item = m_list->item(row, c);
        if (!item)
            continue;
        // Answered and visited rows get white-on-blue style colours, answered but unvisited rows
        // black text, and all other rows the default brushes.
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

void ExamAnswerWindow::drawQuestion(qint64 questionId)
{
    for (int r = 0; r < script().questions().size(); ++r)
        if (script().questions()[r].questionId == questionId)
            drawRow(r);
}

void ExamAnswerWindow::Button6Click()
{
    if (m_current < 0)
        return;
    // Clearing the choices changes only the screen. The now empty answer is saved when the
    // candidate leaves the question.
    clearChoices();
    if (m_controls.group != AnswerControls::Group::Written)
        return;
    const ui::Answer a = ui::DialogService::instance().ask(
        QStringLiteral("确认！"), ExamSession::ClearWrittenQuestion, ui::Buttons::YesNo, ui::Icon::Warning);
    if (a != ui::Answer::Yes)
        return;
    // After confirmation the answer file and the pane both hold the empty document, and the change
    // flag makes saveCurrent send it.
    m_files.resetAnswerFile();
    m_answer->loadDocx(ExamScratchFiles::emptyDocument());
    m_writtenChanged = true;
}

void ExamAnswerWindow::Button1Click()
{
    if (m_current < 0 || m_controls.group != AnswerControls::Group::Written)
        return;
    {
        TAnswerForm form(m_files.answerFile, this);
        // m_answerWindow points at the stack form only while exec runs, so answerWindow() is null
        // at any other time.
        m_answerWindow = &form;
        form.exec();
        m_answerWindow = nullptr;
        // TAnswerForm wrote the same document to the answer file when it closed, so the file and
        // the pane agree.
        m_answer->loadDocx(form.document());
    }
    m_writtenChanged = true;
    // Saved at once rather than on leaving the question, then the subclass hook runs.
    saveCurrent();
    writtenAnswerGiven();
}

void ExamAnswerWindow::SpeedButton1Click()
{
    if (m_current < 0 || !script().questions()[m_current].hasMedia)
        return;
    // The player gets a web address built from the session's web server and the question's media
    // file name, and runs modally.
    questionbank::TMEDIAForm player(questionbank::MediaNames::webAddress(
                                        m_session.WebServerIP, script().questions()[m_current].mediaFileName),
                                    this);
    player.exec();
}

void ExamAnswerWindow::reject()
{
    // Before the window has closed, Escape goes through close() so the subclass's closeEvent saves
    // the answer on screen. After that, or when opening failed and m_closed was set first, it
    // rejects directly.
    if (m_closed)
        QDialog::reject();
    else
        close();
}

} // namespace korvo::exams

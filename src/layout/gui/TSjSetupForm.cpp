/*
 * Builds the three-step "试卷版面设置" wizard on a stack of pages: sheet and organisation, seal line and
 * columns with a score box, and printing sides. It starts from the settings file read once at
 * construction, keeps the offered choices and the legend pictures in step with the checked
 * buttons, and finishes by writing the edited copy of the settings back to the same file. The
 * sides page is reached only when the chosen layout asks for sides.
 */
#include "layout/gui/TSjSetupForm.h"

#include "ui/DialogService.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace korvo::layout {

namespace {

// These indexes match the order in which the constructor adds the pages to the stack.
enum Page
{
    SheetPage = 0,
    SealPage = 1,
    SidesPage = 2,
};

// The order of the radio buttons on the first page. Each button's group id is the enum value
// itself.
const paperbank::Sheet AllSheets[] = {paperbank::Sheet::Octavo, paperbank::Sheet::A3,
                                      paperbank::Sheet::Sixteenmo, paperbank::Sheet::A4};
// Every seal-and-column choice gets a button. sheetChanged() then hides the ones the sheet does
// not offer.
const paperbank::SealAndColumns AllChoices[] = {
    paperbank::SealAndColumns::TopOneColumn, paperbank::SealAndColumns::NoSealOneColumn,
    paperbank::SealAndColumns::LeftTwoColumns, paperbank::SealAndColumns::NoSealTwoColumns,
    paperbank::SealAndColumns::LeftImposed};

// Object names for the sheet buttons; a value outside the switch gets an empty name.
QString sheetName(paperbank::Sheet s)
{
    switch (s) {
    case paperbank::Sheet::Octavo:
        return QStringLiteral("SheetOctavo");
    case paperbank::Sheet::A3:
        return QStringLiteral("SheetA3");
    case paperbank::Sheet::Sixteenmo:
        return QStringLiteral("SheetSixteenmo");
    case paperbank::Sheet::A4:
        return QStringLiteral("SheetA4");
    }
    return {};
}

QString choiceName(paperbank::SealAndColumns c)
{
    switch (c) {
    case paperbank::SealAndColumns::TopOneColumn:
        return QStringLiteral("ChoiceTopOneColumn");
    case paperbank::SealAndColumns::NoSealOneColumn:
        return QStringLiteral("ChoiceNoSealOneColumn");
    case paperbank::SealAndColumns::LeftTwoColumns:
        return QStringLiteral("ChoiceLeftTwoColumns");
    case paperbank::SealAndColumns::NoSealTwoColumns:
        return QStringLiteral("ChoiceNoSealTwoColumns");
    case paperbank::SealAndColumns::LeftImposed:
        return QStringLiteral("ChoiceLeftImposed");
    }
    return {};
}

// Hands the new page's layout back through the reference, so the caller can add rows under the
// bold title.
QWidget* pageWith(const QString& title, QWidget* parent, QVBoxLayout*& layout)
{
    auto* page = new QWidget(parent);
    layout = new QVBoxLayout(page);
    auto* label = new QLabel(title, page);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    layout->addWidget(label);
    return page;
}

// An empty framed box of fixed size, filled later by updateLegends().
QLabel* legendLabel(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFixedSize(200, 150);
    label->setFrameShape(QFrame::StyledPanel);
    return label;
}

} // namespace

// m_settings holds the file's contents as read here. finish() starts from a copy of it, so fields
// this window does not show are written back unchanged.
TSjSetupForm::TSjSetupForm(const paperbank::LayoutSettingsFile& store, QWidget* parent)
    : QDialog(parent), m_store(store), m_settings(store.read())
{
    setObjectName(QStringLiteral("SjSetupForm"));
    setWindowTitle(QStringLiteral("试卷版面设置"));
    auto* layout = new QVBoxLayout(this);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("Notebook1"));
    layout->addWidget(m_pages);

    // Page 1: the sheet.
    QVBoxLayout* one = nullptr;
    m_pages->addWidget(pageWith(QStringLiteral("请选择页面:"), m_pages, one));
    m_sheets = new QButtonGroup(this);
    for (paperbank::Sheet s : AllSheets) {
        // The buttons are parented to the page just added; widget(SheetPage) is that page only
        // because it was the first one added.
        auto* b = new QRadioButton(paperbank::LayoutSettings::sheetCaption(s), m_pages->widget(SheetPage));
        b->setObjectName(sheetName(s));
        // Using the enum value as the id lets sheet() turn checkedId() straight back into a Sheet.
        m_sheets->addButton(b, int(s));
        one->addWidget(b);
    }
    auto* organisation = new QFormLayout;
    m_organisation = new QLineEdit(m_settings.organisation, m_pages->widget(SheetPage));
    m_organisation->setObjectName(QStringLiteral("OrganisationEdit"));
    organisation->addRow(QStringLiteral("单位名称："), m_organisation);
    one->addSpacing(12);
    one->addLayout(organisation);
    one->addStretch();

    // Page 2: seal line and columns, score box.
    QVBoxLayout* two = nullptr;
    m_pages->addWidget(pageWith(QStringLiteral("请选择封装线和分栏:"), m_pages, two));
    auto* row = new QHBoxLayout;
    auto* options = new QVBoxLayout;
    m_choices = new QButtonGroup(this);
    for (paperbank::SealAndColumns c : AllChoices) {
        auto* b = new QRadioButton(paperbank::LayoutSettings::choiceCaption(c), m_pages->widget(SealPage));
        b->setObjectName(choiceName(c));
        m_choices->addButton(b, int(c));
        // Kept by id so that sheetChanged() can hide and check buttons for a given choice.
        m_choiceButtons.insert(int(c), b);
        options->addWidget(b);
    }
    m_scoreBox = new QCheckBox(QStringLiteral("打印得分框"), m_pages->widget(SealPage));
    m_scoreBox->setObjectName(QStringLiteral("CheckBox1"));
    options->addSpacing(8);
    options->addWidget(m_scoreBox);
    options->addStretch();
    row->addLayout(options);
    m_sealLegend = legendLabel(QStringLiteral("Image1"), m_pages->widget(SealPage));
    row->addWidget(m_sealLegend);
    two->addLayout(row);

    // Page 3: sides.
    QVBoxLayout* three = nullptr;
    m_pages->addWidget(pageWith(QStringLiteral("请选择打印设置:"), m_pages, three));
    auto* sidesRow = new QHBoxLayout;
    auto* sides = new QVBoxLayout;
    m_frontOnly = new QRadioButton(QStringLiteral("仅正面打印"), m_pages->widget(SidesPage));
    m_frontOnly->setObjectName(QStringLiteral("FrontOnly"));
    m_bothSides = new QRadioButton(QStringLiteral("正反面打印"), m_pages->widget(SidesPage));
    m_bothSides->setObjectName(QStringLiteral("BothSides"));
    sides->addWidget(m_frontOnly);
    sides->addWidget(m_bothSides);
    sides->addStretch();
    sidesRow->addLayout(sides);
    m_sidesLegend = legendLabel(QStringLiteral("Image2"), m_pages->widget(SidesPage));
    sidesRow->addWidget(m_sidesLegend);
    three->addLayout(sidesRow);

    auto* buttons = new QHBoxLayout;
    m_prior = new QPushButton(QStringLiteral("上一页"), this);
    m_prior->setObjectName(QStringLiteral("PriorButton"));
    m_next = new QPushButton(QStringLiteral("下一页"), this);
    m_next->setObjectName(QStringLiteral("NextButton"));
    m_next->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取 消"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    buttons->addStretch();
    buttons->addWidget(m_prior);
    buttons->addWidget(m_next);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // Preset from the file; values outside the window's choices preset "8开", "封装线在左,双栏" and the
    // score box.
    const std::optional<paperbank::SealAndColumns> stored = m_settings.choice();
    // A stored choice means the file's values are shown as they are. Otherwise the effective
    // settings supply the values to preset.
    const paperbank::LayoutSettings shown = stored ? m_settings : m_settings.effective();
    m_sheets->button(int(shown.sheet))->setChecked(true);
    m_choiceButtons.value(int(*shown.choice()))->setChecked(true);
    // With no stored choice, the score box is preset on regardless of the file's scoreBox.
    m_scoreBox->setChecked(stored ? m_settings.scoreBox : true);
    // "正反面打印" is preset only when the file does not ask for front only and the shown choice asks
    // for sides at all.
    const bool twoSided = !m_settings.frontOnly && paperbank::LayoutSettings::asksForSides(*shown.choice());
    (twoSided ? m_bothSides : m_frontOnly)->setChecked(true);

    // idClicked comes only from user clicks, not from setChecked, so the presets above fire none
    // of these handlers.
    connect(m_sheets, &QButtonGroup::idClicked, this, [this] { sheetChanged(); });
    connect(m_choices, &QButtonGroup::idClicked, this, [this] { updateLegends(); });
    connect(m_scoreBox, &QCheckBox::toggled, this, [this] { updateLegends(); });
    connect(m_frontOnly, &QRadioButton::toggled, this, [this] { updateLegends(); });
    connect(m_prior, &QPushButton::clicked, this, &TSjSetupForm::PriorClick);
    connect(m_next, &QPushButton::clicked, this, &TSjSetupForm::NextClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Called by hand for that reason: it hides the choices the preset sheet lacks and draws the
    // first legends.
    sheetChanged();
    showPage(SheetPage);
}

paperbank::Sheet TSjSetupForm::sheet() const
{
    // The checked button's id read back as a Sheet.
    return paperbank::Sheet(m_sheets->checkedId());
}

paperbank::SealAndColumns TSjSetupForm::choice() const
{
    return paperbank::SealAndColumns(m_choices->checkedId());
}

int TSjSetupForm::currentPage() const
{
    return m_pages->currentIndex();
}

// Builds a resource path from the choice, the sheet size and the score box. For example,
// LeftTwoColumns with the score box gives ":/layout/legends/left-two-columns-score-box.png". Only
// NoSealOneColumn looks at the sheet, choosing the "small-" picture for sheets that are not large.
QString TSjSetupForm::legendFor(paperbank::Sheet sheet, paperbank::SealAndColumns choice, bool scoreBox)
{
    QString name;
    switch (choice) {
    case paperbank::SealAndColumns::TopOneColumn:
        name = QStringLiteral("top-one-column");
        break;
    case paperbank::SealAndColumns::NoSealOneColumn:
        name = paperbank::LayoutSettings::isLarge(sheet) ? QStringLiteral("no-seal-one-column")
                                                         : QStringLiteral("small-no-seal-one-column");
        break;
    case paperbank::SealAndColumns::LeftTwoColumns:
        name = QStringLiteral("left-two-columns");
        break;
    case paperbank::SealAndColumns::NoSealTwoColumns:
        name = QStringLiteral("no-seal-two-columns");
        break;
    case paperbank::SealAndColumns::LeftImposed:
        name = QStringLiteral("left-imposed");
        break;
    }
    return QStringLiteral(":/layout/legends/") + name +
           (scoreBox ? QStringLiteral("-score-box") : QString()) + QStringLiteral(".png");
}

// The path kept in the label's "legend" property by updateLegends(), so it can be read whether or
// not the picture loaded.
QString TSjSetupForm::sealLegend() const
{
    return m_sealLegend->property("legend").toString();
}

QString TSjSetupForm::sidesLegend() const
{
    return m_sidesLegend->property("legend").toString();
}

// The first choice in choicesFor() is the fallback, so the list must not be empty for any sheet.
void TSjSetupForm::sheetChanged()
{
    // Only the sheet's own choices are offered; a choice the sheet does not have becomes its first.
    const QList<paperbank::SealAndColumns> offered = paperbank::LayoutSettings::choicesFor(sheet());
    for (paperbank::SealAndColumns c : AllChoices)
        m_choiceButtons.value(int(c))->setVisible(offered.contains(c));
    // setChecked sends no idClicked, which is why updateLegends() is called directly afterwards.
    if (!offered.contains(choice()))
        m_choiceButtons.value(int(offered.first()))->setChecked(true);
    updateLegends();
}

void TSjSetupForm::updateLegends()
{
    // Redraws both legends from the buttons as they are checked now.
    const QString seal = legendFor(sheet(), choice(), m_scoreBox->isChecked());
    m_sealLegend->setProperty("legend", seal);
    m_sealLegend->setPixmap(QPixmap(seal));
    const QString sides = m_bothSides->isChecked() ? QStringLiteral(":/layout/legends/both-sides.png")
                                                   : QStringLiteral(":/layout/legends/front-only.png");
    m_sidesLegend->setProperty("legend", sides);
    m_sidesLegend->setPixmap(QPixmap(sides));
    // On the seal page a new choice can change whether a sides page follows. On other pages
    // showPage() has already set the button text.
    if (currentPage() == SealPage)
        m_next->setText(paperbank::LayoutSettings::asksForSides(choice()) ? QStringLiteral("下一页")
                                                                          : QStringLiteral("完成"));
}

void TSjSetupForm::showPage(int page)
{
    m_pages->setCurrentIndex(page);
    m_prior->setEnabled(page != SheetPage);
    // The seal page is the last one when its choice does not ask for sides; the sides page is
    // always the last.
    const bool last =
        page == SidesPage || (page == SealPage && !paperbank::LayoutSettings::asksForSides(choice()));
    m_next->setText(last ? QStringLiteral("完成") : QStringLiteral("下一页"));
}

void TSjSetupForm::PriorClick()
{
    if (currentPage() > SheetPage)
        showPage(currentPage() - 1);
}

// From the seal page, a choice without sides finishes straight away and skips the sides page.
void TSjSetupForm::NextClick()
{
    if (currentPage() == SheetPage)
        showPage(SealPage);
    else if (currentPage() == SealPage && paperbank::LayoutSettings::asksForSides(choice()))
        showPage(SidesPage);
    else
        finish();
}

// Applies the dialog to a copy of the file's settings. frontOnly is true whenever the choice does
// not ask for sides, even if "正反面打印" is still checked.
void TSjSetupForm::finish()
{
    paperbank::LayoutSettings s = m_settings;
    s.sheet = sheet();
    s.applyChoice(choice());
    s.scoreBox = m_scoreBox->isChecked();
    s.frontOnly = !(paperbank::LayoutSettings::asksForSides(choice()) && m_bothSides->isChecked());
    s.organisation = m_organisation->text().trimmed();
    // On a write failure the dialog stays open with its choices, so the user can try again or
    // cancel.
    if (!m_store.writeLayout(s)) {
        ui::error(QStringLiteral("写入设置文件失败！") + m_store.filePath());
        return;
    }
    accept();
}

} // namespace korvo::layout

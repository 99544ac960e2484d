/*
 * Toolbar bound to a DocumentEditor that applies character formatting, paragraph alignment and
 * lists, and inserts pictures and tables. It also shows the editor's current state in its
 * controls. Character changes go through mergeFormat, which merges a partial QTextCharFormat into
 * the current format and gives focus back to the editor; the other actions call the editor
 * directly. Two editor signals drive updateFromFormat and updateFromBlock, which set the combo
 * boxes and checked states. The constructor also calls both once, so the controls match the editor
 * before any signal fires.
 */
#include "word/gui/FormatToolBar.h"

#include "word/gui/DocumentEditor.h"
#include "ui/DialogService.h"

#include <QActionGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFontComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextList>
#include <QToolButton>

namespace korvo::word {

namespace {

// Upper limit for a picture file: 32 × 1024 × 1024 = 33,554,432 bytes. A larger file is refused
// before any of it is read.
constexpr qint64 maxPictureFile = 32LL * 1024 * 1024;

// Makes a 14×14 solid swatch of the colour, used as the icon of each colour menu entry.
QIcon colorIcon(const QColor& c)
{
    QPixmap pm(14, 14);
    pm.fill(c);
    return QIcon(pm);
}

} // namespace

FormatToolBar::FormatToolBar(DocumentEditor* editor, QWidget* parent) : QToolBar(parent), m_editor(editor)
{
    setObjectName(QStringLiteral("DocumentFormatBar"));
    setIconSize(QSize(16, 16));
    setToolButtonStyle(Qt::ToolButtonTextOnly);

    m_font = new QFontComboBox(this);
    m_font->setObjectName(QStringLiteral("FontFamilyBox"));
    m_font->setToolTip(QStringLiteral("字体"));
    addWidget(m_font);
    // textActivated fires only on a user choice, not on the setCurrentFont call in
    // updateFromFormat, so syncing the box never re-applies a font.
    connect(m_font, &QFontComboBox::textActivated, this, [this](const QString& family) {
        QTextCharFormat f;
        f.setFontFamilies(QStringList{family});
        mergeFormat(f);
    });

    m_size = new QComboBox(this);
    m_size->setObjectName(QStringLiteral("FontSizeBox"));
    m_size->setToolTip(QStringLiteral("字号"));
    // Editable so any size can be typed; the typed text reaches the handler through textActivated
    // when it is confirmed.
    m_size->setEditable(true);
    for (const char* s : {"8", "9", "10", "10.5", "11", "12", "14", "15", "16", "18", "20", "22", "24", "26",
                          "28", "36", "42", "48", "72"})
        m_size->addItem(QString::fromLatin1(s));
    m_size->setMinimumContentsLength(4);
    addWidget(m_size);
    connect(m_size, &QComboBox::textActivated, this, [this](const QString& text) {
        bool ok = false;
        const double pt = text.toDouble(&ok);
        // Ignores text that is not a number or lies outside 1–1638 points. For example "10.5"
        // applies 10.5 pt, while "abc" or "2000" change nothing.
        if (!ok || pt < 1 || pt > 1638)
            return;
        QTextCharFormat f;
        f.setFontPointSize(pt);
        mergeFormat(f);
    });
    addSeparator();

    m_bold = addToggle(QStringLiteral("BoldAction"), QStringLiteral("B"), QStringLiteral("加粗"));
    m_bold->setShortcut(QKeySequence::Bold);
    // triggered carries the new checked state, so unchecking writes an explicit Normal weight
    // rather than removing the weight from the format.
    connect(m_bold, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat f;
        f.setFontWeight(on ? QFont::Bold : QFont::Normal);
        mergeFormat(f);
    });
    m_italic = addToggle(QStringLiteral("ItalicAction"), QStringLiteral("I"), QStringLiteral("倾斜"));
    m_italic->setShortcut(QKeySequence::Italic);
    connect(m_italic, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat f;
        f.setFontItalic(on);
        mergeFormat(f);
    });
    m_underline = addToggle(QStringLiteral("UnderlineAction"), QStringLiteral("U"), QStringLiteral("下划线"));
    m_underline->setShortcut(QKeySequence::Underline);
    connect(m_underline, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat f;
        f.setFontUnderline(on);
        mergeFormat(f);
    });
    m_superscript =
        addToggle(QStringLiteral("SuperscriptAction"), QStringLiteral("X²"), QStringLiteral("上标"));
    // Superscript and subscript share the one vertical-alignment property, so turning either off
    // sets AlignNormal, which also ends the other.
    connect(m_superscript, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat f;
        f.setVerticalAlignment(on ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignNormal);
        mergeFormat(f);
    });
    m_subscript = addToggle(QStringLiteral("SubscriptAction"), QStringLiteral("X₂"), QStringLiteral("下标"));
    connect(m_subscript, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat f;
        f.setVerticalAlignment(on ? QTextCharFormat::AlignSubScript : QTextCharFormat::AlignNormal);
        mergeFormat(f);
    });

    auto* colorMenu = new QMenu(this);
    colorMenu->setObjectName(QStringLiteral("ColorMenu"));
    const QList<QPair<QString, QColor>> colors = {
        {QStringLiteral("黑色"), QColor(0, 0, 0)},       {QStringLiteral("红色"), QColor(0xff, 0, 0)},
        {QStringLiteral("蓝色"), QColor(0, 0, 0xff)},    {QStringLiteral("绿色"), QColor(0, 0x80, 0)},
        {QStringLiteral("深红"), QColor(0xc0, 0, 0)},    {QStringLiteral("橙色"), QColor(0xff, 0xa5, 0)},
        {QStringLiteral("紫色"), QColor(0x80, 0, 0x80)}, {QStringLiteral("灰色"), QColor(0x80, 0x80, 0x80)},
    };
    int n = 0;
    for (const auto& [name, color] : colors) {
        QAction* a = colorMenu->addAction(colorIcon(color), name);
        a->setObjectName(QStringLiteral("ColorAction%1").arg(n++));
        // Each handler captures its own copy of the colour by value.
        const QColor c = color;
        connect(a, &QAction::triggered, this, [this, c] { applyColor(c); });
    }
    colorMenu->addSeparator();
    QAction* more = colorMenu->addAction(QStringLiteral("其他颜色…"));
    more->setObjectName(QStringLiteral("MoreColorsAction"));
    // The dialog starts at the current text colour. Cancelling returns an invalid colour, which is
    // ignored.
    connect(more, &QAction::triggered, this, [this] {
        const QColor c = QColorDialog::getColor(m_editor->currentCharFormat().foreground().color(), this,
                                                QStringLiteral("字体颜色"));
        if (c.isValid())
            applyColor(c);
    });
    QAction* color = addAction(QStringLiteral("A"));
    color->setObjectName(QStringLiteral("ColorAction"));
    color->setToolTip(QStringLiteral("字体颜色"));
    color->setMenu(colorMenu);
    // InstantPopup makes a click on the "A" button open the colour menu instead of triggering the
    // button's own action, which has no handler.
    if (auto* button = qobject_cast<QToolButton*>(widgetForAction(color)))
        button->setPopupMode(QToolButton::InstantPopup);
    addSeparator();

    // The group makes the four alignment toggles exclusive, so checking one in updateFromBlock
    // unchecks the rest.
    auto* align = new QActionGroup(this);
    // The helper captures by reference and is used only while the constructor runs; the connected
    // handler keeps `this` and the alignment by value.
    auto addAlign = [&](const QString& name, const QString& text, const QString& tip, Qt::Alignment a) {
        QAction* act = addToggle(name, text, tip);
        align->addAction(act);
        connect(act, &QAction::triggered, this, [this, a] {
            m_editor->setAlignment(a);
            m_editor->setFocus();
        });
        return act;
    };
    m_alignLeft = addAlign(QStringLiteral("AlignLeftAction"), QStringLiteral("左"), QStringLiteral("左对齐"),
                           Qt::AlignLeft);
    m_alignCenter = addAlign(QStringLiteral("AlignCenterAction"), QStringLiteral("中"),
                             QStringLiteral("居中"), Qt::AlignHCenter);
    m_alignRight = addAlign(QStringLiteral("AlignRightAction"), QStringLiteral("右"),
                            QStringLiteral("右对齐"), Qt::AlignRight);
    m_alignJustify = addAlign(QStringLiteral("AlignJustifyAction"), QStringLiteral("齐"),
                              QStringLiteral("两端对齐"), Qt::AlignJustify);
    addSeparator();

    m_numbered =
        addToggle(QStringLiteral("NumberedListAction"), QStringLiteral("1."), QStringLiteral("编号"));
    connect(m_numbered, &QAction::triggered, this, [this] { toggleList(QTextListFormat::ListDecimal); });
    m_bullets =
        addToggle(QStringLiteral("BulletListAction"), QStringLiteral("•"), QStringLiteral("项目符号"));
    connect(m_bullets, &QAction::triggered, this, [this] { toggleList(QTextListFormat::ListDisc); });
    addSeparator();

    QAction* picture = addAction(QStringLiteral("图片"));
    picture->setObjectName(QStringLiteral("InsertPictureAction"));
    picture->setToolTip(QStringLiteral("插入图片"));
    connect(picture, &QAction::triggered, this, &FormatToolBar::choosePicture);
    QAction* table = addAction(QStringLiteral("表格"));
    table->setObjectName(QStringLiteral("InsertTableAction"));
    table->setToolTip(QStringLiteral("插入表格"));
    connect(table, &QAction::triggered, this, &FormatToolBar::chooseTable);

    connect(m_editor, &QTextEdit::currentCharFormatChanged, this, &FormatToolBar::updateFromFormat);
    connect(m_editor, &QTextEdit::cursorPositionChanged, this, &FormatToolBar::updateFromBlock);
    updateFromFormat(m_editor->currentCharFormat());
    updateFromBlock();
}

QAction* FormatToolBar::addToggle(const QString& name, const QString& text, const QString& tip)
{
    QAction* a = addAction(text);
    a->setObjectName(name);
    a->setToolTip(tip);
    a->setCheckable(true);
    return a;
}

void FormatToolBar::mergeFormat(const QTextCharFormat& format)
{
    m_editor->mergeCurrentCharFormat(format);
    m_editor->setFocus();
}

void FormatToolBar::applyColor(const QColor& color)
{
    QTextCharFormat f;
    f.setForeground(color);
    mergeFormat(f);
}

// Only properties the format actually carries move the controls. An unset point size reads as 0
// and empty families leave the font box, so both keep their previous text. Bold shows as checked
// from DemiBold (600) upward.
void FormatToolBar::updateFromFormat(const QTextCharFormat& format)
{
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty())
        m_font->setCurrentFont(QFont(families.first()));
    if (format.fontPointSize() > 0)
        m_size->setEditText(QString::number(format.fontPointSize()));
    m_bold->setChecked(format.fontWeight() >= QFont::DemiBold);
    m_italic->setChecked(format.fontItalic());
    m_underline->setChecked(format.fontUnderline());
    m_superscript->setChecked(format.verticalAlignment() == QTextCharFormat::AlignSuperScript);
    m_subscript->setChecked(format.verticalAlignment() == QTextCharFormat::AlignSubScript);
}

void FormatToolBar::updateFromBlock()
{
    // Vertical flags are masked off, and centre is tested first. Any alignment that is not centre,
    // right or justify, including an unset one, shows as left.
    const Qt::Alignment a = m_editor->alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter)
        m_alignCenter->setChecked(true);
    else if (a & Qt::AlignRight)
        m_alignRight->setChecked(true);
    else if (a & Qt::AlignJustify)
        m_alignJustify->setChecked(true);
    else
        m_alignLeft->setChecked(true);
    const QTextList* list = m_editor->textCursor().currentList();
    // With no list the style is 0. Disc, circle and square count as bullets; every other list
    // style, such as decimal or alphabetic, counts as numbered.
    const int style = list ? list->format().style() : 0;
    const bool bullet = style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle ||
                        style == QTextListFormat::ListSquare;
    m_numbered->setChecked(list && !bullet);
    m_bullets->setChecked(list && bullet);
}

// Picking the style the current list already has ends the list. Picking another style restyles the
// existing list. With no list, a new one is created.
void FormatToolBar::toggleList(int style)
{
    QTextCursor c = m_editor->textCursor();
    QTextList* list = c.currentList();
    c.beginEditBlock();
    if (list && list->format().style() == QTextListFormat::Style(style)) {
        // End the list for the selected paragraphs.
        QTextBlock b = m_editor->document()->findBlock(c.selectionStart());
        const QTextBlock last = m_editor->document()->findBlock(c.selectionEnd());
        while (b.isValid()) {
            if (QTextList* l = b.textList())
                l->remove(b);
            QTextCursor bc(b);
            QTextBlockFormat bf = bc.blockFormat();
            // The paragraph's own indent is cleared as well.
            bf.setIndent(0);
            bc.setBlockFormat(bf);
            // The loop stops after the block that holds the selection end, or at the end of the
            // document.
            if (b == last)
                break;
            b = b.next();
        }
    } else if (list) {
        // A fresh format replaces the whole list's definition, not just the selected paragraphs.
        // Only the old indent level is carried over; other list properties are dropped.
        QTextListFormat lf;
        lf.setStyle(QTextListFormat::Style(style));
        lf.setIndent(list->format().indent());
        list->setFormat(lf); // a new definition; the old list id no longer fits
    } else {
        QTextListFormat lf;
        lf.setStyle(QTextListFormat::Style(style));
        // A new list starts at indent level 1 and takes in the paragraphs the cursor covers.
        lf.setIndent(1);
        c.createList(lf);
    }
    c.endEditBlock();
    // Refreshes the list toggles right away instead of waiting for the next cursor move.
    updateFromBlock();
    m_editor->setFocus();
}

// Returns true on success. The first check that fails supplies the message, which is stored only
// when `error` is non-null. The size is checked before any data is read, and the editor's
// insertPicture decides whether the bytes are a usable image.
bool FormatToolBar::insertPictureFile(const QString& path, QString* error)
{
    QFile f(path);
    QString message;
    if (!f.open(QIODevice::ReadOnly))
        message = QStringLiteral("无法打开图片文件：%1").arg(f.errorString());
    else if (f.size() > maxPictureFile)
        message = QStringLiteral("图片文件太大。");
    else if (!m_editor->insertPicture(f.readAll()))
        message = QStringLiteral("不是可以插入的图片文件（支持PNG、JPEG、GIF、BMP）。");
    if (message.isEmpty())
        return true;
    if (error)
        *error = message;
    return false;
}

void FormatToolBar::choosePicture()
{
    // An empty path ends the command without inserting anything.
    const QString path = ui::DialogService::instance().openFile(
        QStringLiteral("插入图片"), QString(), QStringLiteral("图片 (*.png *.jpg *.jpeg *.gif *.bmp)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!insertPictureFile(path, &error))
        ui::error(error);
    m_editor->setFocus();
}

void FormatToolBar::chooseTable()
{
    // An empty optional means the input box was dismissed.
    const std::optional<QString> answer = ui::inputBox(
        QStringLiteral("插入表格"), QStringLiteral("行数×列数（例如 3×4）："), QStringLiteral("2×2"));
    if (!answer)
        return;
    // Takes the first two runs of digits separated by any non-digits, and ignores the rest. For
    // example "3×4" or "3 x 4" gives 3 rows and 4 columns, "3×4×5" also gives 3 and 4, and "12"
    // does not match, so rows stay 0.
    static const QRegularExpression numbers(QStringLiteral("(\\d+)\\D+(\\d+)"));
    const auto m = numbers.match(*answer);
    const int rows = m.hasMatch() ? m.captured(1).toInt() : 0;
    const int columns = m.hasMatch() ? m.captured(2).toInt() : 0;
    // Rows must be 1–200 and columns 1–63. A digit run too long for int converts to 0 and is
    // therefore rejected here.
    if (rows < 1 || columns < 1 || rows > 200 || columns > 63) {
        ui::error(QStringLiteral("请输入正确的行数和列数（列数不超过63）。"));
        return;
    }
    m_editor->insertSimpleTable(rows, columns);
    m_editor->setFocus();
}

} // namespace korvo::word

/*
 * Wraps libxlsxwriter for the grading exports. The constructor creates the workbook as a scratch
 * file inside a private temporary folder, together with its bold and date-time formats. Cell
 * writers turn the 1-based rows and columns into the library's 0-based indexes and keep only the
 * first error. save closes the workbook, reports that error or the close error, and otherwise
 * reads the scratch file back and hands its bytes to OutputFile::write. When the folder or
 * workbook cannot be made, m_book stays null, so sheets are null and writes are skipped; save then
 * reports it.
 */
#include "grading/XlsxWorkbook.h"

#include "exchange/OutputFile.h"

#include <QFile>
#include <xlsxwriter.h>

namespace korvo::grading {

XlsxWorkbook::XlsxWorkbook()
{
    if (!m_dir.isValid())
        return;
    // The library keeps its own temporary files in the same private folder.
    m_tmpdir = QFile::encodeName(m_dir.path());
    m_scratch = m_dir.filePath(QStringLiteral("book.xlsx"));
    lxw_workbook_options options{};
    // options.tmpdir points into m_tmpdir, which is a member so the text stays alive as long as
    // the workbook.
    options.tmpdir = m_tmpdir.data();
    m_book = workbook_new_opt(QFile::encodeName(m_scratch).constData(), &options);
    if (!m_book)
        return;
    m_bold = workbook_add_format(m_book);
    format_set_bold(m_bold);
    m_dateTime = workbook_add_format(m_book);
    format_set_num_format(m_dateTime, "yyyy-mm-dd hh:mm:ss");
}

XlsxWorkbook::~XlsxWorkbook()
{
    if (m_book) {
        // A workbook that is never saved is still closed here, so the library frees it; its
        // scratch file is inside m_dir.
        workbook_close(m_book);
        m_book = nullptr;
    }
}

void XlsxWorkbook::note(int error)
{
    // Only the first error is kept: a bad sheet name followed by failing writes reports the sheet
    // name.
    if (error != LXW_NO_ERROR && m_firstError == LXW_NO_ERROR)
        m_firstError = error;
}

int XlsxWorkbook::addSheet(const QString& name)
{
    // A sheet that cannot be added still takes a number, with a null pointer, so later sheets keep
    // the numbers of their calls and writes to it are skipped. The error noted is the same
    // whatever the cause.
    lxw_worksheet* sheet = m_book ? workbook_add_worksheet(m_book, name.toUtf8().constData()) : nullptr;
    if (!sheet)
        note(LXW_ERROR_SHEETNAME_ALREADY_USED);
    m_sheets.push_back(sheet);
    return int(m_sheets.size()) - 1;
}

void XlsxWorkbook::text(int sheet, int row, int column, const QString& value)
{
    // at() throws std::out_of_range for a number addSheet never returned. Row 1, column 1 is the
    // library's cell (0, 0).
    if (lxw_worksheet* s = m_sheets.at(size_t(sheet)))
        note(worksheet_write_string(s, lxw_row_t(row - 1), lxw_col_t(column - 1), value.toUtf8().constData(),
                                    nullptr));
}

void XlsxWorkbook::title(int sheet, int row, int column, const QString& value)
{
    if (lxw_worksheet* s = m_sheets.at(size_t(sheet)))
        note(worksheet_write_string(s, lxw_row_t(row - 1), lxw_col_t(column - 1), value.toUtf8().constData(),
                                    m_bold));
}

void XlsxWorkbook::heading(int sheet, int row, int column, const QString& value)
{
    title(sheet, row, column, value);
}

void XlsxWorkbook::number(int sheet, int row, int column, double value)
{
    if (lxw_worksheet* s = m_sheets.at(size_t(sheet)))
        note(worksheet_write_number(s, lxw_row_t(row - 1), lxw_col_t(column - 1), value, nullptr));
}

void XlsxWorkbook::dateTime(int sheet, int row, int column, const QDateTime& value)
{
    lxw_worksheet* s = m_sheets.at(size_t(sheet));
    // An invalid date-time leaves the cell empty and notes no error.
    if (!s || !value.isValid())
        return;
    const QDate d = value.date();
    const QTime t = value.time();
    // Milliseconds go into the fractional seconds: 12 s and 345 ms give 12.345.
    lxw_datetime when{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
    note(worksheet_write_datetime(s, lxw_row_t(row - 1), lxw_col_t(column - 1), &when, m_dateTime));
}

void XlsxWorkbook::columnWidth(int sheet, int column, double width)
{
    if (lxw_worksheet* s = m_sheets.at(size_t(sheet)))
        note(worksheet_set_column(s, lxw_col_t(column - 1), lxw_col_t(column - 1), width, nullptr));
}

std::optional<QString> XlsxWorkbook::save(const QString& path)
{
    if (!m_book)
        return QStringLiteral("cannot create a workbook in a temporary folder");
    const lxw_error closed = workbook_close(m_book);
    // Cleared so the destructor does not close the workbook twice and later calls find no
    // workbook.
    m_book = nullptr;
    // Write errors take precedence over the close error.
    if (m_firstError != LXW_NO_ERROR)
        return QString::fromUtf8(lxw_strerror(lxw_error(m_firstError)));
    if (closed != LXW_NO_ERROR)
        return QString::fromUtf8(lxw_strerror(closed));
    QFile scratch(m_scratch);
    if (!scratch.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read the workbook written: %1").arg(scratch.errorString());
    const QByteArray bytes = scratch.readAll();
    scratch.close();
    // The scratch file is removed once read; the result of OutputFile::write is returned as it
    // stands.
    QFile::remove(m_scratch);
    return exchange::OutputFile::write(path, bytes);
}

} // namespace korvo::grading

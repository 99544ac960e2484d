#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTemporaryDir>
#include <optional>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace korvo::grading {

// A spreadsheet workbook (.xlsx) built in memory with libxlsxwriter and written as a whole to the file the
// user named: a regular file readable by its owner only, complete or not at all. Rows and columns are
// counted from 1, as the cells of a sheet are named.
class XlsxWorkbook
{
public:
    XlsxWorkbook();
    ~XlsxWorkbook();
    XlsxWorkbook(const XlsxWorkbook&) = delete;
    XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

    // Adds a sheet and returns its number (0 for the first).
    int addSheet(const QString& name);
    void text(int sheet, int row, int column, const QString& value);
    // The sheet's title cell: bold.
    void title(int sheet, int row, int column, const QString& value);
    // A heading cell: bold.
    void heading(int sheet, int row, int column, const QString& value);
    void number(int sheet, int row, int column, double value);
    void dateTime(int sheet, int row, int column, const QDateTime& value);
    void columnWidth(int sheet, int column, double width);

    // Writes the workbook to path. Nothing when written, else what went wrong. The workbook is finished
    // afterwards.
    std::optional<QString> save(const QString& path);

private:
    void note(int error);

    QTemporaryDir m_dir;
    QByteArray m_tmpdir;
    QString m_scratch;
    lxw_workbook* m_book = nullptr;
    std::vector<lxw_worksheet*> m_sheets;
    lxw_format* m_bold = nullptr;
    lxw_format* m_dateTime = nullptr;
    int m_firstError = 0;
};

} // namespace korvo::grading

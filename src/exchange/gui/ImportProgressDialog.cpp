#include "exchange/gui/ImportProgressDialog.h"

#include "exchange/ImportTexts.h"

#include <QCoreApplication>

namespace korvo::exchange {

ImportProgressDialog::ImportProgressDialog(QWidget* parent) : QProgressDialog(parent)
{
    setObjectName(QStringLiteral("ImportProgressDialog"));
    setWindowTitle(ImportTexts::Caption);
    // Modal to every window of the client: the import writes in a transaction that is kept only at its
    // end, and nothing another window might write meanwhile on the same connection should go with it.
    setWindowModality(Qt::ApplicationModal);
    setCancelButton(nullptr);
    setAutoClose(false);
    setAutoReset(false);
    setMinimumDuration(300);
    setRange(0, 0);
    setLabelText(labelText(0, 0));
}

WordImport::Progress ImportProgressDialog::callback()
{
    return [this](int done, int total) { update(done, total); };
}

QString ImportProgressDialog::labelText(int done, int total)
{
    if (total <= 0)
        return QStringLiteral("正在读取文档……");
    return QStringLiteral("正在读入第 %1 题，共 %2 题").arg(qMin(done + 1, total)).arg(total);
}

void ImportProgressDialog::update(int done, int total)
{
    setMaximum(qMax(0, total));
    if (total > 0)
        setValue(qMin(done, total));
    setLabelText(labelText(done, total));
    QCoreApplication::processEvents();
}

} // namespace korvo::exchange

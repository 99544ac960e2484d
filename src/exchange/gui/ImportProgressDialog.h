#pragma once

#include "exchange/WordImport.h"

#include <QProgressDialog>

namespace korvo::exchange {

// The progress of an import: window-modal (the bank window cannot be used meanwhile), without a cancel
// button, painted between questions.
class ImportProgressDialog : public QProgressDialog
{
    Q_OBJECT

public:
    explicit ImportProgressDialog(QWidget* parent);

    // The callback handing the import's progress to the dialog.
    WordImport::Progress callback();

    static QString labelText(int done, int total);

private:
    void update(int done, int total);
};

} // namespace korvo::exchange

#pragma once

#include <QString>
#include <QStringList>

namespace korvo::layout {

// The printers of the print system (CUPS): their names, the user's default, and making one the
// default. Without the CUPS programs the list is empty.
class PrinterList
{
public:
    static QStringList printers();
    // The user's default printer, or "".
    static QString defaultPrinter();
    // Makes the printer the user's default (lpoptions -d); false when it could not.
    static bool setDefaultPrinter(const QString& name);
    // A name the print system could have given: no option-like or path-like text.
    static bool isPrinterName(const QString& name);
};

} // namespace korvo::layout

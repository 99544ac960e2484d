#pragma once

#include <QByteArray>
#include <QString>

namespace korvo::word {

// A picture of a document as the HTML copy refers to it.
struct HtmlImage
{
    QString fileName;    // image001.png
    QString contentId;   // image001.png@<document id>, for cid: references
    QString contentType; // image/png
    QByteArray data;
};

} // namespace korvo::word

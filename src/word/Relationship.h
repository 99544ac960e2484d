#pragma once

#include <QString>

namespace korvo::word {

// One entry of a part's relationship list (`*.rels`).
struct Relationship
{
    QString id;
    QString type;
    QString target;
    bool external = false;

    bool isValid() const { return !id.isEmpty(); }
};

} // namespace korvo::word

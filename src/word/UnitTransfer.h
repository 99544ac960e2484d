#pragma once

#include <QList>
#include <pugixml.hpp>

namespace korvo::word {

class DocxPackage;

// Moving body units between documents, as cut and paste and "insert file" do in a word processor.
// Everything a unit depends on comes along (see ContentImporter). The source document is changed in
// memory only (a cut removes the unit); nothing is written to its file.
class UnitTransfer
{
public:
    // Pastes a copy of `unit` (a unit of source's body) at the end of the target: before the target's
    // closing empty paragraph when it has one (where a word processor's cursor sits), else after the
    // last unit. Returns the copy.
    static pugi::xml_node appendUnit(DocxPackage& source, pugi::xml_node unit, DocxPackage& target);

    // Cuts the first unit of the source and pastes it at the end of the target. A source left without
    // units keeps one empty paragraph, as a word processor's document always does. Returns the copy,
    // or a null node when the source has no unit.
    static pugi::xml_node cutFirstUnit(DocxPackage& source, DocxPackage& target);

    // Removes the first unit of a document (same rule for the emptied document).
    static void removeFirstUnit(DocxPackage& document);

    // Inserts all units of `source` into `target` before the unit at `unitIndex`; -1 or an index past
    // the end appends as appendUnit does. Returns the inserted copies.
    static QList<pugi::xml_node> insertDocument(DocxPackage& target, DocxPackage& source, int unitIndex = -1);

    // Where a unit pasted "at the end" goes: the node to insert before (null = append to body).
    static pugi::xml_node endInsertionPoint(pugi::xml_node body);
};

} // namespace korvo::word

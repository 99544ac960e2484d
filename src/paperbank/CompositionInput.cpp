/*
 * Turns category ids and chapter indices into names for messages, and falls back to a numbered
 * label when no name is stored.
 */
#include "paperbank/CompositionInput.h"

namespace korvo::paperbank {

QString CompositionInput::categoryName(ShareKind k, int id) const
{
    const QStringList& names = categoryNames[kindIndex(k)];
    // Ids are 1-based, so id 3 reads names[2]; an empty stored name also takes the fallback.
    if (id >= 1 && id <= names.size() && !names[id - 1].isEmpty())
        return names[id - 1];
    static const char* const fallback[] = {"题型%1", "难度%1", "知识类型%1", "级别%1"};
    return QString::fromUtf8(fallback[kindIndex(k)]).arg(id);
}

QString CompositionInput::chapterName(int chapter) const
{
    if (chapter >= 0 && chapter < chapterNames.size() && !chapterNames[chapter].isEmpty())
        return chapterNames[chapter];
    return QStringLiteral("第%1章").arg(chapter + 1);
}

} // namespace korvo::paperbank

/*
 * Holds the fixed column layouts of a course's four parameter tables and hands out the one for a
 * kind.
 */
#include "questionbank/ParameterTable.h"

namespace korvo::questionbank {

const ParameterTable& ParameterTable::of(Kind kind)
{
    using C = Column;
    // Built once on the first call and kept for the program's life, so the returned references
    // stay valid; ParameterTableStore keeps one as a member. Each first column is the id, each
    // second the name used by choices().
    static const ParameterTable tables[] = {
        {Kind::QuestionType,
         db::CourseTable::Tx,
         {C{QStringLiteral("TX_ID"), QStringLiteral("序号"), 35, true},
          C{QStringLiteral("TX_NAME"), QStringLiteral("题型名称"), 90, false},
          C{QStringLiteral("TX_SCRIPT"), QStringLiteral("题型描叙"), 0, false},
          C{QStringLiteral("TX_PUB_ORDER"), QStringLiteral("题型排版顺序"), 0, true}}},
        {Kind::Difficulty,
         db::CourseTable::Nandu,
         {C{QStringLiteral("NANDU_ID"), QStringLiteral("序号"), 35, true},
          C{QStringLiteral("NANDU_NAME"), QStringLiteral("名称"), 90, false},
          C{QStringLiteral("NANDU_percent"), QStringLiteral("难度反馈百分比"), 0, true}}},
        {Kind::KnowledgeType,
         db::CourseTable::Zhishi,
         {C{QStringLiteral("Zhishi_ID"), QStringLiteral("序号"), 35, true},
          C{QStringLiteral("Zhishi_NAME"), QStringLiteral("名称"), 90, false}}},
        {Kind::Level,
         db::CourseTable::Zhongyao,
         {C{QStringLiteral("Zhongyao_ID"), QStringLiteral("序号"), 35, true},
          C{QStringLiteral("Zhongyao_NAME"), QStringLiteral("名称"), 90, false}}},
    };
    for (const ParameterTable& t : tables) {
        if (t.kind == kind)
            return t;
    }
    // A kind without an entry falls back to the question-type table.
    return tables[0];
}

} // namespace korvo::questionbank

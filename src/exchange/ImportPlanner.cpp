/*
 * Reads a document's units front to back into an ImportPlan: first the begin marker, then, for
 * each question, an optional parameter block, the question units and the answer units. Runs of
 * blank units separate these parts, and the reading continues until the end line. Reader keeps the
 * position m_pos and the plan it is building. Any failure calls stop, which fills closing, and run
 * returns the plan at once. Units past the end read as blank "\r", so a document without an end
 * marker stops on an overlong blank run.
 */
#include "exchange/ImportPlanner.h"

#include "exchange/AnswerChecker.h"
#include "exchange/GbkText.h"
#include "exchange/ImportTexts.h"
#include "exchange/ParameterLineParser.h"

namespace korvo::exchange {

namespace {

const QByteArray BeginMarker = QByteArrayLiteral("$TEXT$BEGIN$");
const QString EndLine = QStringLiteral("$TEXT$END$\r");
const QString BlankText = QStringLiteral("\r");

class Reader
{
public:
    Reader(const QList<ImportUnit>& units, const ImportPlanner::Settings& settings)
        : m_units(units), m_settings(settings)
    {
    }

    ImportPlan run()
    {
        if (!readStart())
            return std::move(m_plan);
        for (;;) {
            // The end line is only looked for at the start of a question, after the previous
            // answer's blanks; the comparison includes the trailing "\r".
            if (text() == EndLine)
                return std::move(m_plan);
            if (!skipBlanks(ImportTexts::BlankLinesA))
                return std::move(m_plan);

            PlannedQuestion q;
            if (m_settings.variant == ImportVariant::Plain) {
                const int tx = m_plainType;
                // Plain questions take the type from the begin line, 1 in the next three fields,
                // and, last, 6 for types 2 and 3 or 0 otherwise.
                q.parameters = {tx, 1, 1, 1, tx == 2 || tx == 3 ? 6 : 0};
            } else if (!readParameters(q)) {
                return std::move(m_plan);
            }

            q.questionFirst = m_pos;
            // The preceding skip left a non-blank unit here, so the question holds at least one
            // unit, as does the answer below.
            while (!blank())
                ++m_pos;
            q.questionCount = m_pos - q.questionFirst;
            if (!skipBlanks(ImportTexts::BlankLinesB, &q))
                return std::move(m_plan);

            q.answerFirst = m_pos;
            while (!blank()) {
                // Each answer unit is checked and folded into q.key as it comes. The first
                // rejected unit stops the reading with the type's wrong-answer text, said after
                // q's warnings.
                if (!AnswerChecker::apply(text(), q.parameters.tx, q.parameters.answerCount, q.key)) {
                    stop(ImportMessage::reminder(AnswerChecker::wrongAnswerText(q.parameters.tx)), &q);
                    return std::move(m_plan);
                }
                ++m_pos;
            }
            q.answerCount = m_pos - q.answerFirst;
            // A question enters the plan only with a fully read answer. A stopped question shows
            // only through its warnings in closing.
            m_plan.questions.append(q);
            if (!skipBlanks(ImportTexts::BlankLinesB))
                return std::move(m_plan);
        }
    }

private:
    // Past the last unit, the list behaves like an endless run of blank lines.
    const QString& text() const { return m_pos < m_units.size() ? m_units[m_pos].text : BlankText; }
    bool blank() const { return m_pos >= m_units.size() || m_units[m_pos].blank; }

    // Ends the reading; the warnings of an unfinished question are said before the message.
    void stop(const ImportMessage& message, const PlannedQuestion* unfinished = nullptr)
    {
        // Each failure returns at once, so stop runs at most once and closing is the warnings
        // followed by the message.
        if (unfinished)
            m_plan.closing = unfinished->warnings;
        m_plan.closing.append(message);
    }

    bool readStart()
    {
        const QString& first = text();
        if (m_settings.variant == ImportVariant::Plain) {
            // The type is looked up before the marker is checked, as the authors of such documents
            // have always seen it.
            QString name = GbkText::afterBytes(first, BeginMarker.size());
            name.remove(QLatin1Char('\r'));
            const std::optional<int> type =
                m_settings.typeByName ? m_settings.typeByName(name) : std::nullopt;
            if (!type) {
                stop(ImportMessage::warning(ImportTexts::TypeNotSet));
                return false;
            }
            if (!GbkText::encode(first).startsWith(BeginMarker)) {
                stop(ImportMessage::warning(ImportTexts::NotAnImportDocument));
                return false;
            }
            m_plainType = *type;
        } else if (first != QString::fromLatin1(BeginMarker) + QLatin1Char('\r')) {
            stop(ImportMessage::warning(ImportTexts::NotAnImportDocument));
            return false;
        }
        ++m_pos;
        return true;
    }

    // Consumes blank units; false (the reading stopped) on the eleventh in a row.
    bool skipBlanks(const QString& message, const PlannedQuestion* unfinished = nullptr)
    {
        int run = 0;
        while (blank()) {
            // run counts blanks in this stretch. The next one beyond MaxBlankRun stops the reading
            // with the caller's message and the unfinished question's warnings.
            if (++run > ImportPlanner::MaxBlankRun) {
                stop(ImportMessage::blankLines(message), unfinished);
                return false;
            }
            ++m_pos;
        }
        return true;
    }

    bool readParameters(PlannedQuestion& q)
    {
        const auto layout = m_settings.variant == ImportVariant::Corrected
                                ? ParameterLineParser::Layout::TwoDigitType
                                : ParameterLineParser::Layout::OneDigitType;
        for (;;) {
            ParameterLineParser::Result r = ParameterLineParser::parse(text(), layout, m_settings.ids);
            // On a failed line, its last message stops the reading, and the line's earlier
            // messages join q's warnings, said before it.
            if (!r.parameters) {
                const ImportMessage last = r.messages.takeLast();
                q.warnings.append(r.messages);
                stop(last, &q);
                return false;
            }
            // A further line replaces the parameters; what was said about the earlier one stays said.
            q.warnings.append(r.messages);
            // Consecutive parameter lines each parse, and the last one parsed wins.
            q.parameters = *r.parameters;
            ++m_pos;
            if (blank())
                break;
        }
        return skipBlanks(ImportTexts::BlankLinesB, &q);
    }

    // Both members are references, so a Reader must not outlive its arguments; plan builds and
    // runs one within a single expression.
    const QList<ImportUnit>& m_units;
    const ImportPlanner::Settings& m_settings;
    ImportPlan m_plan;
    int m_pos = 0;
    int m_plainType = 0;
};

} // namespace

ImportPlan ImportPlanner::plan(const QList<ImportUnit>& units, const Settings& settings)
{
    return Reader(units, settings).run();
}

} // namespace korvo::exchange

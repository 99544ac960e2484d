// libFuzzer target for the import document reader. An input starting with "PK" is read as a DOCX
// package: its units are planned with every variant and the first questions' documents are cut out
// as the import does. Any other input is paragraph texts, one per line (an empty line is a blank
// paragraph), planned with every variant and fed line by line to the parameter-line and answer rules.
// Built by scripts/fuzz-import.sh.
#include "exchange/AnswerChecker.h"
#include "exchange/ImportPlanner.h"
#include "exchange/ParameterLineParser.h"
#include "word/BodyUnits.h"
#include "word/DocumentText.h"
#include "word/DocxPackage.h"
#include "word/MhtmlWriter.h"
#include "word/UnitTransfer.h"
#include "word/WordError.h"

#include <cstddef>
#include <cstdint>

using namespace korvo;
using namespace korvo::exchange;

namespace {

CourseParameterIds ids()
{
    CourseParameterIds p;
    for (int i = 1; i <= 12; ++i)
        p.tx.insert(i);
    for (int i = 1; i <= 5; ++i)
        p.nandu.insert(i), p.zhishi.insert(i), p.zhongyao.insert(i);
    return p;
}

QList<ImportPlan> planAll(const QList<ImportUnit>& units)
{
    static const CourseParameterIds known = ids();
    QList<ImportPlan> plans;
    for (ImportVariant v : {ImportVariant::Parameters, ImportVariant::Corrected, ImportVariant::Plain}) {
        ImportPlanner::Settings s;
        s.variant = v;
        s.ids = known;
        s.typeByName = [](const QString& name) -> std::optional<int> {
            return name.size() % 3 == 0 ? std::optional<int>(2) : std::nullopt;
        };
        ImportPlan p = ImportPlanner::plan(units, s);
        for (const PlannedQuestion& q : p.questions) {
            if (q.questionCount < 1 || q.questionFirst + q.questionCount > q.answerFirst ||
                q.answerFirst + q.answerCount > units.size() || q.answerCount < 1)
                __builtin_trap(); // a plan must point at units of the document
        }
        plans.append(std::move(p));
    }
    return plans;
}

void cutOut(word::DocxPackage& source, const QList<pugi::xml_node>& nodes, int first, int count)
{
    word::DocxPackage doc = word::DocxPackage::createEmpty();
    for (int i = first; i < first + count; ++i)
        word::UnitTransfer::appendUnit(source, nodes[i], doc);
    word::DocumentText::firstParagraph(doc);
    word::DocumentText::plainText(doc);
    word::MhtmlWriter::write(doc, QString(), word::HtmlWriter::Metafiles::Placeholder); // no LibreOffice runs
    word::DocxPackage::fromBytes(doc.toBytes());
}

void fuzzPackage(const QByteArray& bytes)
{
    word::PackageLimits limits;
    limits.maxPackageSize = 4 << 20;
    limits.maxEntries = 200;
    limits.maxEntrySize = 8 << 20;
    limits.maxTotalSize = 16 << 20;
    limits.maxXmlPartSize = 8 << 20;
    try {
        word::DocxPackage source = word::DocxPackage::fromBytes(bytes, limits);
        const QList<pugi::xml_node> nodes = word::BodyUnits::units(source.body());
        QList<ImportUnit> units;
        for (pugi::xml_node n : nodes)
            units.append({word::BodyUnits::text(n), word::BodyUnits::isBlank(n)});
        const QList<ImportPlan> plans = planAll(units);
        int built = 0;
        for (const PlannedQuestion& q : plans.first().questions) {
            if (built++ == 3)
                break;
            cutOut(source, nodes, q.questionFirst, q.questionCount);
            cutOut(source, nodes, q.answerFirst, q.answerCount);
        }
    } catch (const word::WordError&) {
    }
}

void fuzzTexts(const QByteArray& bytes)
{
    QList<ImportUnit> units;
    const QList<QByteArray> lines = bytes.split('\n');
    for (const QByteArray& line : lines) {
        const QString text = QString::fromUtf8(line) + QLatin1Char('\r');
        units.append({text, line.isEmpty()});
        for (auto layout :
             {ParameterLineParser::Layout::OneDigitType, ParameterLineParser::Layout::TwoDigitType}) {
            const auto r = ParameterLineParser::parse(text, layout, ids());
            if (!r.parameters && r.messages.isEmpty())
                __builtin_trap(); // a refused line always says why
        }
        AnswerKey key;
        for (int type = 0; type <= 4; ++type)
            AnswerChecker::apply(text, type, int(line.size() % 10), key);
    }
    planAll(units);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    if (bytes.startsWith("PK"))
        fuzzPackage(QByteArray(bytes.constData(), bytes.size()));
    else
        fuzzTexts(bytes);
    return 0;
}

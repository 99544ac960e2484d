/*
 * Validates and applies the parameter dialog's input. check returns the first error text in a
 * fixed order, and store copies the values into a QuestionEditorRecord; edits that fail to parse
 * would be stored as 0, so check comes first.
 */
#include "questionbank/ParameterInput.h"

namespace korvo::questionbank {

namespace {

bool isNumber(const QString& text)
{
    bool ok = false;
    // Surrounding spaces are allowed; an empty or blank text fails.
    text.trimmed().toDouble(&ok);
    return ok;
}

bool isInteger(const QString& text)
{
    bool ok = false;
    text.trimmed().toInt(&ok);
    return ok;
}

} // namespace

QString ParameterInput::check() const
{
    // A missing type is accepted in a batch, since store never writes the type there.
    if (ticks.tx && !tx && !batch)
        return QStringLiteral("请输入“题型”参数");
    if (ticks.nandu && !nandu)
        return QStringLiteral("请输入“难度”参数");
    if (ticks.zhongyao && !zhongyao)
        return QStringLiteral("请输入“级别”参数");
    if (ticks.zhishi && !zhishi)
        return QStringLiteral("请输入“知识类型”参数");
    if (!isNumber(fenzhi))
        return QStringLiteral("请输入“正确分值”参数");
    if (!isInteger(timeOver))
        return QStringLiteral("请输入正确“答题时间”参数");
    if (!isInteger(zjTimes))
        return QStringLiteral("请输入正确“使用次数”参数");
    return {};
}

void ParameterInput::store(QuestionEditorRecord& r) const
{
    // An unset optional leaves the record's value as it was.
    if (tx && !batch)
        r.Tx = *tx;
    if (nandu)
        r.Nandu = *nandu;
    if (zhishi)
        r.Zhishi = *zhishi;
    if (zhongyao)
        r.Zhongyao = *zhongyao;
    r.Fenzhi = fenzhi.trimmed().toDouble();
    r.TimeOver = timeOver.trimmed().toInt();
    r.ZjTimes = zjTimes.trimmed().toInt();
}

} // namespace korvo::questionbank

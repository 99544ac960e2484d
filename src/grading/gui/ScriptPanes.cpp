/*
 * Builds four group boxes, each holding a DocumentView kept in m_views by kind. The titles are in
 * kind order, so the title array must follow the order of ScratchDocuments::Kind. load and
 * clearAll only pass calls on to those views.
 */
#include "grading/gui/ScriptPanes.h"

#include "word/gui/DocumentView.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace korvo::grading {

ScriptPanes::ScriptPanes(const QString& answerTitle, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ScriptPanes"));
    const QString titles[ScratchDocuments::KindCount] = {
        QStringLiteral("试题内容"), QStringLiteral("参考答案"), answerTitle, QStringLiteral("阅卷批注")};
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int k = 0; k < ScratchDocuments::KindCount; ++k) {
        auto* box = new QGroupBox(titles[k], this);
        box->setObjectName(QStringLiteral("ScrollBox%1").arg(k + 1));
        m_views[k] = new word::DocumentView(box);
        m_views[k]->setObjectName(QStringLiteral("OleContainer%1").arg(k + 1));
        auto* inner = new QVBoxLayout(box);
        inner->setContentsMargins(2, 2, 2, 2);
        inner->addWidget(m_views[k]);
        // Kind k goes to row k / 2, column k % 2: 0 to (0,0), 1 to (0,1), 2 to (1,0), 3 to (1,1).
        grid->addWidget(box, k / 2, k % 2);
    }
}

bool ScriptPanes::load(ScratchDocuments::Kind kind, const QString& path, QString* error)
{
    return m_views[kind]->loadFile(path, error);
}

void ScriptPanes::clearAll()
{
    for (word::DocumentView* v : m_views)
        v->clear();
}

} // namespace korvo::grading

#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace korvo::paperbank {

class StrategyEditor;

// "组卷方案设置": the steps of a strategy – exam range, knowledge points, chapter weights and the paper's
// attributes – each in its own window, enabled as the steps before it are done. "确定" checks the run
// and closes; the caller stores it.
class Tsetupform : public QDialog
{
    Q_OBJECT
public:
    // questionTree: the question-bank folders the range is chosen from.
    Tsetupform(StrategyEditor& editor, QTreeWidget* questionTree, QWidget* parent = nullptr);

    void BitBtn5Click();   // "考试范围"
    void zsdBtnClick();    // "知识点"
    void CheckBox1Click(); // chapter weights in use
    void zqzBtnClick();    // "章权重"
    void sjsxBtnClick();   // "试卷属性"
    void BitBtn1Click();   // "确定"
    void BitBtn2Click();   // "取消"

private:
    void updateButtons();

    StrategyEditor& m_editor;
    QTreeWidget* m_questionTree;
    QLineEdit* m_paperName;
    QPushButton* m_range;
    QPushButton* m_knowledge;
    QCheckBox* m_useWeights;
    QPushButton* m_weights;
    QPushButton* m_attributes;
};

} // namespace korvo::paperbank

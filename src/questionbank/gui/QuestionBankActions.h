#pragma once

#include <QString>
#include <functional>

namespace korvo::questionbank {

class QuestionBankHost;

// The functions of the question-bank window that other modules provide. The window calls the member
// for an entry after its own checks; an empty member tells the user that the function comes later.
// The program fills installed() once at start-up (src/client/WindowWiring.cpp), so a module plugs
// in without touching the window; tests hand their own set to the window's constructor.
//
// Entries (object names of menu entries / tool buttons) and the member each one calls:
//   "增加试题" AddQuestionItem, "新试题" NewQuestionButton                        -> newQuestion
//   "修改试题及参数" ModifyQuestionItem, document pop-up "修改试题" ModifyDocItem  -> modifyQuestion
//   "批量修改试题参数" BatchParamItem (hidden), "修改参数" BatchParamButton,
//     list pop-up "批量修改属性" ListBatchItem                                   -> batchChange
//   "删除试题" DeleteQuestionItem, DeleteQuestionButton, list pop-up ListDeleteItem -> deleteQuestions
//   catalogue pop-up "试题统计..." StatisticsItem                                 -> statistics
//   catalogue pop-up "难度修正..." DifficultyFeedbackItem (shown when installed)   -> difficultyCorrection
//   "试题搜索" SearchButton (after the selection and password checks)            -> search
//   "题型设置" TxSetItem, "难度设置" NanduSetItem, "知识类型设置" ZhishiSetItem,
//     "级别设置" ZhongyaoSetItem                                                  -> parameterSettings
//   "带参数从Word文档读入试题到当前目录" N31                                       -> wordImport
//   "带参数读入试题修正" Word1                                                     -> wordImportCorrected
//   "不带参数导入" N46                                                             -> wordImportPlain
//   "输出目录" N35                                                                 -> outputCatalogue
//   "当前目录试题输出" WORD2                                                       -> outputQuestions
//   "试题带参数输出" WORD3                                                         -> outputWithParameters
//   "试题带参数输出修正" N37                                                       -> outputCorrected
//   "试题带参数输出修正2" N41 (hidden)                                             -> outputCorrected2
//   "试题导出" N_dc                                                                -> exportBank
//   "试题导入" N_dr                                                                -> importBank
// The hidden entries "判断题", "单选题", "多选题" (import) and "部分试题导入" have no function.
//
// searchQuestionMoved is called for every search result that a drop on the catalogue tree moved, so
// that the search window can take it out of its result list. A search window starts such a drag with
// QuestionDragData (origin Search).
struct QuestionBankActions
{
    using Action = std::function<void(QuestionBankHost&)>;

    // The four parameter tables, in the order of the "系统设置" menu.
    enum class ParameterTab
    {
        QuestionType,
        Difficulty,
        KnowledgeType,
        Level,
    };

    Action newQuestion;
    Action modifyQuestion;
    Action batchChange;
    Action deleteQuestions;
    Action statistics;
    Action difficultyCorrection;
    Action search;
    std::function<void(QuestionBankHost&, ParameterTab)> parameterSettings;
    Action wordImport;
    Action wordImportCorrected;
    Action wordImportPlain;
    Action outputCatalogue;
    Action outputQuestions;
    Action outputWithParameters;
    Action outputCorrected;
    Action outputCorrected2;
    Action exportBank;
    Action importBank;
    std::function<void(QuestionBankHost&, int stId)> searchQuestionMoved;

    // The set the program's question-bank windows use.
    static QuestionBankActions& installed();

    // Runs action, or tells the user that the function is not there yet.
    static void run(const Action& action, QuestionBankHost& host);
    static QString notAvailableText();
};

} // namespace korvo::questionbank

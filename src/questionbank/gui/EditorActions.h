#pragma once

#include "questionbank/QuestionEditorContext.h"

class QWidget;

namespace korvo::questionbank {

struct QuestionBankActions;
class QuestionBankHost;

// Plugs the question editor, the parameter windows, the batch change, the deletion and the statistics
// into the question-bank window's entries.
void installEditorActions(QuestionBankActions& actions);

// The functions behind those entries, each with the window's checks and messages.
namespace EditorActions {
void newQuestion(QuestionBankHost& host);
void modifyQuestion(QuestionBankHost& host);
void batchChange(QuestionBankHost& host);
void deleteQuestions(QuestionBankHost& host);
void statistics(QuestionBankHost& host);
// "题型设置", "难度设置", "知识类型设置", "级别设置" (tab 0 to 3).
void parameterSettings(QuestionBankHost& host, int tab);

// Runs the editor modally on a prepared context (the search window starts its edits this way); the
// context's playMedia defaults to the media window. Returns true when the question was saved.
bool runEditor(QuestionEditorContext& context, QWidget* parent);
} // namespace EditorActions

} // namespace korvo::questionbank

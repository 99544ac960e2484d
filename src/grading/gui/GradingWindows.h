#pragma once

namespace korvo::app {
struct WindowFactory;
}

namespace korvo::questionbank {
struct QuestionBankActions;
}

namespace korvo::grading {

// Makes the launcher's "阅卷" open the grading window, and "成绩查询" the exam statistics window or the
// score window; they run on the program's shared connection.
void installGradingWindows(app::WindowFactory& factory);

// Plugs the item statistics ("难度修正...") into the question-bank window's catalogue pop-up.
void installItemStatistics(questionbank::QuestionBankActions& actions);

} // namespace korvo::grading

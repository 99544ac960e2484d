#pragma once

namespace korvo::paperbank {

class PaperBankHost;
struct PaperBankActions;

// Plugs hand-entered papers into the paper-bank window: "手工录卷" and "修改手工录入的试卷". The program
// calls this once at start-up.
void installHandEnteredActions(PaperBankActions& actions);

// The functions behind those entries, with the paper bank's checks and messages; the last two are
// what typesetting opens when it is done.
namespace HandEnteredActions {
void N20Click(PaperBankHost& host); // "手工录卷": a new paper typed in by hand in the selected folder
void N24Click(PaperBankHost& host); // "修改手工录入的试卷": the selected hand-entered paper

// The paper editor on a stored hand-entered paper; afterwards the folder is listed again and the
// paper selected.
void editHandEntered(PaperBankHost& host, int paperId);
// The paper editor on the typeset documents of a paper ("试卷排版打印:", printed pages, "当前试卷自动
// 排版完毕！"); afterwards the folder is listed again and the paper selected.
void showTypesetResult(PaperBankHost& host, int paperId);
} // namespace HandEnteredActions

} // namespace korvo::paperbank

#pragma once

namespace korvo::questionbank {

struct QuestionBankActions;
class QuestionBankHost;
class TSearchForm;

// Plugs the search window into the question-bank window: "试题搜索" shows it for the selected catalogue,
// and a drop of search results on the catalogue tree takes the moved ones out of its list.
void installSearchActions(QuestionBankActions& actions);

namespace SearchActions {
// "试题搜索", after the bank window's selection and password checks. The bank window's search window is
// made at the first use, as a window of its own that belongs to the (modal) bank window, so that it
// takes input while the bank window is open, and goes with it.
void search(QuestionBankHost& host);
// A drop on the bank tree moved the search result stId to another catalogue.
void questionMoved(QuestionBankHost& host, int stId);
// The bank window's search window; nullptr before its first search.
TSearchForm* searchWindow(QuestionBankHost& host);
} // namespace SearchActions

} // namespace korvo::questionbank

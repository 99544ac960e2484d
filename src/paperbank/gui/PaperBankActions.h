#pragma once

#include <QString>
#include <functional>

namespace korvo::paperbank {

class PaperBankHost;

// The functions of the paper-bank window that other modules provide. The window calls the member for
// an entry; an empty member tells the user that the function comes later. The program fills
// installed() once at start-up (src/client/WindowWiring.cpp), so a module plugs in without touching
// the window; tests hand their own set to the window's constructor.
//
// Entries (object names of tool buttons / menu entries) and the member each one calls:
//   "自动组卷" ToolButton1                                  -> automaticComposition
//   "智能组卷" ToolButton4, N14                             -> strategyComposition
//   "手工录卷" ToolButton11, N20                            -> handEntry
//   "修改手工录入的试卷" N24                                -> editHandEntered
//   "试卷版面设置" N25                                      -> layoutSettings
//   "题型排版顺序设置" N27                                  -> typeOrder
//   "排版打印" ToolButton10, N29                            -> typeset
// The window makes no check of its own before calling: the host offers the checks (targetFolder(),
// selectedPaper()) so that each function asks for what it needs, with the paper bank's messages.
struct PaperBankActions
{
    using Action = std::function<void(PaperBankHost&)>;

    Action automaticComposition;
    Action strategyComposition;
    Action handEntry;
    Action editHandEntered;
    Action layoutSettings;
    Action typeOrder;
    Action typeset;

    // The set the program's paper-bank windows use.
    static PaperBankActions& installed();

    // Runs action, or tells the user that the function is not there yet.
    static void run(const Action& action, PaperBankHost& host);
    static QString notAvailableText();
};

} // namespace korvo::paperbank

#pragma once

namespace korvo::paperbank {
struct PaperBankActions;
}

namespace korvo::layout {

// Plugs the layout functions into the paper-bank window's entries "试卷版面设置" (N25),
// "题型排版顺序设置" (N27) and "排版打印" (N29). The program calls this once at start-up; a hand-entered
// paper met by "排版打印" goes to the set's own "修改手工录入的试卷".
void installLayoutActions(paperbank::PaperBankActions& actions);

} // namespace korvo::layout

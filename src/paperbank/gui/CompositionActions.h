#pragma once

namespace korvo::paperbank {

struct PaperBankActions;
class PaperBankHost;

// "自动组卷" and "智能组卷" of the paper bank: both check the target folder first, then open their
// window; when it closes the folder's papers are listed again and the composed paper is selected.
void installCompositionActions(PaperBankActions& actions);

void runAutomaticComposition(PaperBankHost& host);
void runStrategyComposition(PaperBankHost& host);

} // namespace korvo::paperbank

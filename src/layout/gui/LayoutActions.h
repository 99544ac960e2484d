#pragma once

namespace korvo::layout {

class LayoutHost;

// The layout functions of the paper-bank window, with its checks and messages:
//   "试卷版面设置" (N25)       -> the layout settings window
//   "题型排版顺序设置" (N27)   -> the question-type order window
//   "排版打印" (N29)           -> typesets the selected paper, stores its documents and shows them
namespace LayoutActions {
void N25Click(LayoutHost& host);
void N27Click(LayoutHost& host);
void N29Click(LayoutHost& host);

inline constexpr const char* NoPaper = "没有选定要排版的试卷！";
inline constexpr const char* SaveChanged = "当前试卷已改变，是否保存？";
inline constexpr const char* PaperGone = "查找试卷失败！该试卷可能已经不存在。";
inline constexpr const char* TypesetAgain = "当前试卷已经排版过，继续重新排版？";
} // namespace LayoutActions

} // namespace korvo::layout

#pragma once

namespace korvo::questionbank {
struct QuestionBankActions;
class QuestionBankHost;
} // namespace korvo::questionbank

namespace korvo::exchange {

// Plugs reading questions from prepared documents and writing questions and the catalogue tree into
// documents into the question-bank window's entries. The program calls this once at start-up.
void installExchangeActions(questionbank::QuestionBankActions& actions);

// The functions behind those entries, with the window's checks and messages.
namespace ExchangeActions {
void N31Click(questionbank::QuestionBankHost& host);   // "带参数从Word文档读入试题到当前目录"
void Word1Click(questionbank::QuestionBankHost& host); // "带参数读入试题修正"
void N46Click(questionbank::QuestionBankHost& host);   // "不带参数导入"
void WORD2Click(questionbank::QuestionBankHost& host); // "当前目录试题输出"
void WORD3Click(questionbank::QuestionBankHost& host); // "试题带参数输出"
void N37Click(questionbank::QuestionBankHost& host);   // "试题带参数输出修正"
void N41Click(questionbank::QuestionBankHost& host);   // "试题带参数输出修正2"
void N35Click(questionbank::QuestionBankHost& host);   // "输出目录"

inline constexpr const char* ImportFilter =
    "Word doc files (*.doc *.docx);;Word doc files (*.doc);;Word doc files (*.docx)";
} // namespace ExchangeActions

} // namespace korvo::exchange

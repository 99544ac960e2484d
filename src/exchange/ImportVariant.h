#pragma once

namespace korvo::exchange {

// The three ways the question bank reads a prepared document.
enum class ImportVariant
{
    Parameters, // a parameter line per question, one-digit question type
                // ("带参数从Word文档读入试题到当前目录")
    Corrected,  // a parameter line per question, two-digit question type ("带参数读入试题修正")
    Plain,      // no parameter lines; one question type named after the start marker ("不带参数导入")
};

} // namespace korvo::exchange

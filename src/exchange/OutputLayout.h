#pragma once

namespace korvo::exchange {

// The documents the question bank writes from a catalogue's questions.
enum class OutputLayout
{
    Plain,      // question, then "答案：" and the answer ("当前目录试题输出")
    Parameters, // a parameter line before each question, one-digit values ("试题带参数输出")
    Corrected,  // the question type as two digits ("试题带参数输出修正")
    Corrected2, // the question type and the teaching-requirement degree as two digits ("试题带参数输出修正2")
};

} // namespace korvo::exchange

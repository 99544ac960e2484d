#pragma once

#include <QString>

#include <optional>

namespace korvo::word {

// Character formatting typed text gets. Unset members inherit from the paragraph and styles.
struct RunFormat
{
    QString fontName;                // written to the Latin and East Asian slots
    std::optional<double> pointSize; // 10.5, 12, 17 ...
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    QString color; // "FF0000"
};

} // namespace korvo::word

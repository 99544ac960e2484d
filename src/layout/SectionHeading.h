#pragma once

#include <QString>
#include <optional>

namespace korvo::layout {

// The texts of a type section: its numeral, its heading and the numbers in them.
namespace SectionHeading {

// "一", "二", … "二十五", and on past twenty-five in the same way ("二十六", "一百零一").
QString numeral(int n);

// A score or total in its shortest decimal form: 5, 2.5, 0.25.
QString number(double value);

// The heading of a section. With equal scores (and perScore set):
//   " 一、单选题（说明每题2分，共10题20分）"
// otherwise " 一、单选题（说明共10题20分）".
QString text(int sectionNumber, const QString& typeName, const QString& script, int count, double total,
             std::optional<double> perScore);

} // namespace SectionHeading

} // namespace korvo::layout

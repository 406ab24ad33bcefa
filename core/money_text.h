#pragma once
// A money text read as a number: the one parser of fee, total and log money texts.
#include <QString>

#include <optional>

namespace qm {

// A money text as a number: blanks around it allowed, "." as the decimal point. Nothing when
// the text is empty or not a finite number.
std::optional<double> ParseMoney(const QString& text);

} // namespace qm

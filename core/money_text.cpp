#include "core/money_text.h"

#include <QLocale>

#include <cmath>

namespace qm {

std::optional<double> ParseMoney(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

} // namespace qm

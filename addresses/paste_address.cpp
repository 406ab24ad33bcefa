#include "addresses/paste_address.h"

#include "addresses/address_book_texts.h"

namespace qm::addresses {

namespace {

bool IsSeparator(QChar c) {
    return c.isSpace() || c == u',';
}

bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool IsAsciiLetter(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool IsBlank(const QString& line) {
    return line.trimmed().isEmpty();
}

// The ZIP code in its printed form, or nothing when the text is none.
std::optional<QString> ZipCode(const QString& text) {
    const auto digits = [&](qsizetype from, qsizetype count) {
        for (qsizetype i = from; i < from + count; ++i)
            if (!IsDigit(text[i])) return false;
        return true;
    };
    if (text.size() == 5 && digits(0, 5)) return text;
    if (text.size() == 9 && digits(0, 9)) return text.left(5) + u'-' + text.mid(5);
    if (text.size() == 10 && digits(0, 5) && text[5] == u'-' && digits(6, 4)) return text;
    return std::nullopt;
}

// The line as a message quotes it: without control characters, a long one shortened.
QString Quoted(const QString& line) {
    constexpr qsizetype kLongest = 60;
    QString shown = WithoutControlCharacters(line);
    if (shown.size() > kLongest) shown = shown.left(kLongest) + QStringLiteral("...");
    return u'"' + shown + u'"';
}

QStringList Lines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') continue;
        lines.append(text.mid(start, i - start));
        const bool pair = i + 1 < text.size() && (text[i + 1] == u'\r' || text[i + 1] == u'\n') &&
                          text[i + 1] != c;
        if (pair) ++i;
        start = i + 1;
    }
    lines.append(text.mid(start));
    while (!lines.isEmpty() && IsBlank(lines.front())) lines.removeFirst();
    while (!lines.isEmpty() && IsBlank(lines.back())) lines.removeLast();
    return lines;
}

} // namespace

QString SplitCityLine(const QString& line, QString& city, QString& state, QString& zip) {
    const QString t = line.trimmed();
    qsizetype k = t.size();
    while (k > 0 && (IsDigit(t[k - 1]) || t[k - 1] == u'-')) --k;
    const std::optional<QString> zipCode = ZipCode(t.mid(k));
    if (!zipCode)
        return QStringLiteral("The last line, %1, does not end with a ZIP code (12345 or "
                              "12345-6789).")
            .arg(Quoted(t));
    const qsizetype zipStart = k;
    while (k > 0 && IsSeparator(t[k - 1])) --k;
    const bool stateFound = k < zipStart && k >= 2 && IsAsciiLetter(t[k - 1]) &&
                            IsAsciiLetter(t[k - 2]) && (k == 2 || IsSeparator(t[k - 3]));
    if (!stateFound)
        return QStringLiteral("The last line, %1, has no two-letter state before its ZIP code.")
            .arg(Quoted(t));
    const qsizetype stateStart = k - 2;
    k = stateStart;
    while (k > 0 && IsSeparator(t[k - 1])) --k;
    if (k == 0)
        return QStringLiteral("The last line, %1, has no city before its state.").arg(Quoted(t));
    city = t.left(k);
    state = t.mid(stateStart, 2);
    zip = *zipCode;
    return {};
}

TPasteReading SplitPastedAddress(const QString& text) {
    QStringList lines = Lines(text);
    if (lines.isEmpty())
        return {std::nullopt, QStringLiteral("Nothing was pasted. The clipboard holds no text.")};
    TPastedAddress a;
    const QString fault = SplitCityLine(lines.back(), a.city, a.state, a.zip);
    if (!fault.isEmpty())
        return {std::nullopt,
                QStringLiteral("Nothing was pasted. %1 An address ends with a line of "
                               "city, state and ZIP code, as in \"Springfield, IL "
                               "62704\".")
                    .arg(fault)};
    lines.removeLast();
    a.lines = lines.mid(0, 4);
    return {a, {}};
}

QString PastedMemoText(const QStringList& lines) {
    QString memo;
    for (qsizetype i = 0; i < lines.size() && i < 4; ++i) {
        memo += lines[i];
        if (i < 3) memo += QStringLiteral("\r\n");
    }
    return memo;
}

} // namespace qm::addresses

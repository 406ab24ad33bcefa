// The short date follows the locale only where the locale names a country; a typed date is
// read in the U.S. form or ISO, whatever the locale.
#include "core/short_date.h"
#include "core/typed_date.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(ShortDate, CountryLocalesGiveTheirOwnOthersTheUsForm) {
    struct Case {
        const char* locale;
        const char* text; // 10 Dec 2026
    } cases[] = {
        {"C", "12/10/2026"},           {"POSIX", "12/10/2026"},
        {"C.UTF-8", "12/10/2026"},     {"", "12/10/2026"},
        {"en", "12/10/2026"},          {"en_US.UTF-8", "12/10/26"},
        {"en_GB.UTF-8", "10/12/2026"}, {"de_DE.UTF-8", "10.12.26"},
        {"de_DE@euro", "10.12.26"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QDate(2026, 12, 10).toString(ShortDateFormatFor(QString::fromLatin1(c.locale))),
                  QString::fromLatin1(c.text))
            << c.locale;
}

TEST(TypedDate, UsAndIsoFormsAndNothingElse) {
    const struct {
        const char* typed;
        QDate date; // invalid: no date
    } cases[] = {
        {"12/10/2026", QDate(2026, 12, 10)},
        {"3/4/2008", QDate(2008, 3, 4)},
        {"03/4/2008", QDate(2008, 3, 4)},
        {" 2008-03-04 ", QDate(2008, 3, 4)},
        {"2/29/2024", QDate(2024, 2, 29)},
        {"2/29/2026", QDate()},
        {"13/12/2026", QDate()},
        {"12/10/26", QDate()},
        {"2008-3-4", QDate()},
        {"10.12.2026", QDate()},
        {"12/10/2026x", QDate()},
        {"", QDate()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadTypedDate(QString::fromLatin1(c.typed)), c.date) << c.typed;
}

} // namespace
} // namespace qm

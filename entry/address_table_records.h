#pragma once
// The records of an open address table as a mass print reads them: each record's addressee
// straight from the table, the rest of the entry form (sender, RE, Comment, fees) the same on
// every piece.

#include "entry/mass_print.h"

namespace qm::table {
class TTzDbf;
}

namespace qm {

class AddressTableRecords : public MassPrintSource {
public:
    // `table` stays open and is moved by the walk; `form` is the entry form of every piece.
    AddressTableRecords(qm::table::TTzDbf& table, EntryFields form);

    unsigned Count() override;
    void First() override;
    bool AtEnd() override;
    void Next() override;
    EntryFields Fields() override;
    bool Deleted() override;
    unsigned RecNo() override;

protected:
    qm::table::TTzDbf& Table() { return table_; }

private:
    qm::table::TTzDbf& table_;
    EntryFields form_;
};

} // namespace qm

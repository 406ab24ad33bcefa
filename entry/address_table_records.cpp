#include "entry/address_table_records.h"

#include "addresses/address_record.h"
#include "table/tzdbf.h"

#include <utility>

namespace qm {

AddressTableRecords::AddressTableRecords(qm::table::TTzDbf& table, EntryFields form)
    : table_(table), form_(std::move(form)) {}

unsigned AddressTableRecords::Count() {
    return table_.RecCount();
}

void AddressTableRecords::First() {
    table_.First();
}

bool AddressTableRecords::AtEnd() {
    return table_.Eof();
}

void AddressTableRecords::Next() {
    table_.Next();
}

EntryFields AddressTableRecords::Fields() {
    return addresses::WithAddressee(form_, addresses::CurrentAddressRecord(table_));
}

bool AddressTableRecords::Deleted() {
    return table_.Deleted();
}

unsigned AddressTableRecords::RecNo() {
    return unsigned(table_.RecNo());
}

} // namespace qm

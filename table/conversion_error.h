#pragma once
// A text that should hold a value of some kind (an integer, a date, a serial number) and
// does not: a field value the table cannot take, or a setting or count the program cannot
// read. One type for the engine and the program above it (core/integer.h brings it into qm).
#include <stdexcept>

namespace qm::table {

class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace qm::table

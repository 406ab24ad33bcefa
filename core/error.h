#pragma once
// The error of an operation below the windows: its text is the whole message the user sees,
// with its context (the file, the record, what was left unchanged). Every error type from
// core up derives from it; the table engine, below core and free of Qt, keeps its own family
// (EZezudError, EDatabaseError, ConversionError). Each command boundary catches
// std::exception in one place and shows what().
#include <QString>

#include <stdexcept>
#include <string>

namespace qm {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& text) : std::runtime_error(text.toStdString()) {}
    explicit Error(const std::string& text) : std::runtime_error(text) {}
    explicit Error(const char* text) : std::runtime_error(text) {}
};

} // namespace qm

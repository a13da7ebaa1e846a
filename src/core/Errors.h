#pragma once
// The module's exceptions.
//
// Abort stops the current operation silently: the rule that throws it has already
// told the user why.  Error carries a message for the error dialog; DatabaseError is
// an Error raised by the database, with the driver's text as its message.

#include <QString>

#include <exception>
#include <string>

namespace zelta {

class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

class Error : public std::exception {
public:
    explicit Error(QString message) : message_(std::move(message)), utf8_(message_.toStdString()) {}
    const QString& message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    QString message_;
    std::string utf8_;
};

class DatabaseError : public Error {
public:
    using Error::Error;
};

/// The text of any exception, as the error dialog shows it.
QString messageOf(const std::exception& e);

} // namespace zelta

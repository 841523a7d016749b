#pragma once
// A run-time failure as the error reporters see it: a number and a text.

#include <QString>
#include <stdexcept>

namespace qv {

// Numbers follow the classic run-time error numbers the logs have always shown.
enum ErrNo {
    errInvalidCall = 5,      // invalid procedure call or argument
    errOverflow = 6,
    errTypeMismatch = 13,
    errFileNotFound = 53,
    errFileIO = 57,
    errPathNotFound = 76,
    errDatabase = 3146,      // data source failure
    errNotConnected = 40006, // wrong protocol or connection state
};

class AppError : public std::runtime_error {
public:
    AppError(int number, const QString &description, bool plain = false)
        : std::runtime_error(description.toStdString()), m_number(number), m_description(description), m_plain(plain) {}
    int number() const { return m_number; }
    const QString &description() const { return m_description; }
    // See Failure::plain.
    bool plain() const { return m_plain; }

private:
    int m_number;
    QString m_description;
    bool m_plain = false;
};

// Number and text of any exception caught in a failure path; a refused
// statement (DbError) reports as a data source failure.
struct Failure {
    int number = 0;
    QString description;
    // A database that fails the action as a whole (out of reach, refused,
    // read-only, locked, without its tables...): said once for all the
    // failures of one action (the reporters keep to that), in words that
    // say what to do.
    bool oncePerAction = false;
    // A wait cut short because the program ends: no failure, said nowhere.
    bool ending = false;
    // The description says all the user needs (what stopped, where, what to
    // mend): the box shows it alone, the log keeps the procedure and number.
    bool plain = false;
    // Defined with the database access (basADODB.cpp), which words a
    // database's failures.
    static Failure from(const std::exception &e);
};

} // namespace qv

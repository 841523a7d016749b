#pragma once
#include <QDate>
#include <QDateTime>

namespace qv {

// Today and now for the whole program; tests fix them.
class Clock {
public:
    static QDateTime now();
    static QDate today() { return now().date(); }
    static void setFixed(const QDateTime &t); // invalid QDateTime: real time again
};

} // namespace qv

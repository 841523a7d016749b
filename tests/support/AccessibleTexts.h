#pragma once
// What a screen reader (or any other client of the accessibility interface) can
// read from a widget and everything below it, hidden or not.

#include <QStringList>

class QObject;

namespace qvtest {

// What the accessibility interface gives: texts holds every text, one entry per
// text (each node's name, description, value and help, its text interface's whole
// text, its value interface's value; of a table its caption, summary, column and
// row descriptions and every cell, rows × columns, not only the children it
// lists); cells counts the table cells read, so a test can tell the tables were
// walked at all.
struct AccessibleReading {
    QStringList texts;
    int cells = 0;
    // The texts that hold needle.
    QStringList holding(const QString &needle) const;
};
AccessibleReading readAccessible(QObject *root);

} // namespace qvtest

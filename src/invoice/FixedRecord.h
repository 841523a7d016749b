#pragma once
// Fixed-width records of the declaration files. A layout is data: every field
// with its position, width, fill and alignment, counted in Big5 bytes, since
// the tax office and the customers' systems read these files by byte offset.
// A value that does not fit its field stops the file: nothing is ever cut.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <stdexcept>

namespace qv::inv {

// A value refused for a file, or a file that could not be built; the message
// is ready for the operator.
class FileBuildError : public std::runtime_error {
public:
    explicit FileBuildError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

struct RecordField {
    enum Kind {
        Text,   // left-aligned, blanks on the right
        Number, // whole number of 0 or more, right-aligned, zeros on the left
        Date8,  // exactly eight digits "YYYYMMDD"
        Blank,  // always blanks
    };
    QString key;   // the name values are given under
    QString label; // the name the operator reads in a refusal
    int pos = 1;   // first byte, counted from 1
    int width = 0;
    Kind kind = Text;
    QString fixed; // a constant the field always holds (empty: none)
};

struct RecordLayout {
    QString name;
    int length = 0;
    QList<RecordField> fields;
};

// The two declaration layouts.
const RecordLayout &declarationLayout81();
const RecordLayout &exportLayout357();

class FixedRecordWriter {
public:
    // Throws std::logic_error when the fields do not tile the record exactly.
    explicit FixedRecordWriter(const RecordLayout &layout);

    // The record's bytes (without line end). Fields without a value are blank
    // (Text, Date8, Blank) or zeros (Number). FileBuildError names the invoice
    // and the field when a value does not fit.
    QByteArray build(const QHash<QString, QString> &values, const QString &invNo) const;

    const RecordLayout &layout() const { return m_layout; }

private:
    RecordLayout m_layout;
};

// Plain decimal text of an amount: whole numbers without decimals ("105"),
// others as they are ("10.5", "-5"), so that the field check can refuse them.
QString plainNumber(double v);

} // namespace qv::inv

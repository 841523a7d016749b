#pragma once
// The record of a connection-password change under way, kept beside the
// settings file. The stores take the new password one by one and the settings
// file only at the end, so a change cut off by a kill or a power cut leaves
// them apart; the next start finds this record, finishes the change and says
// which store holds which password. Passwords are kept in the settings
// file's cipher, never in the clear; the file is replaced whole (temp and
// rename), so it is always one consistent state. It ends with the count of
// its stores and an end mark: a file cut short is told from a whole one.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace qv {

class PasswordJournal {
public:
    // The password a store holds, as far as the change knows.
    enum class Holds { Old, New, Unknown };
    // Where the change is going: every store to the new password (and then the
    // settings file), or, after a store failed, the stores back to the old.
    enum class Aim { New, Old };

    struct Store {
        QString name, host;
        quint16 port = 0;
        QString own;   // the store's own password, logged in with when the change has no old shared one
        Holds holds = Holds::Old;
    };

    Aim aim = Aim::New;
    QString oldPassword; // the shared password of before ("" when each store had its own)
    QString newPassword;
    QList<Store> stores;

    // The password store i logs in with on the old side.
    QString oldOf(int i) const { return oldPassword.isEmpty() ? stores.at(i).own : oldPassword; }
    // What store i is to hold at the end, and whether it holds it.
    Holds target() const { return aim == Aim::New ? Holds::New : Holds::Old; }
    bool done(int i) const { return stores.at(i).holds == target(); }
    bool allDone() const;

    // QV71SQ.PWC beside the settings file.
    static QString path();
    // Writes the whole record (temp + rename); false when it could not.
    bool save() const;
    // The record left by a change, or nothing when there is none. A record that
    // cannot be read whole gives nothing and error says why (the file is
    // kept); named gets the stores it could still read.
    static std::optional<PasswordJournal> load(QString *error = nullptr, QStringList *named = nullptr);
    static bool exists();
    // Gone once the change is over; false when the file stays.
    static bool remove();
    // A record that cannot be read is moved out of the way under a name of its
    // own (QV71SQ.PWC.BAD, then .BAD2 ...), never deleted; the new path, or
    // "" when it could not be moved.
    static QString setAside();
};

} // namespace qv

#pragma once
// The statements of the operator page and the stored form of an operator's
// password, as plain functions so that tests compare them with the exact text.
// `now` is the store's own "now" expression (getDate() or now()), written in
// unchanged.

#include <QString>

namespace qv::OperatorSql {

// The operators of one group, by operator code.
QString users(const QString &grpId);
// The short insert of the operator dialog (no password).
QString shortInsert(const QString &grpId, const QString &userId, const QString &userName, const QString &now);
// The full insert from the edit boxes; the copy to other stores sends it too.
QString fullInsert(const QString &grpId, const QString &userId, const QString &userName, const QString &password,
                   const QString &now);
// Changes the operator of serial number rno (written unquoted: callers check it is a number).
QString update(const QString &userId, const QString &userName, const QString &grpId, const QString &password,
               const QString &now, const QString &rno);
QString remove(const QString &grpId, const QString &userId);
QString setPassword(const QString &password, const QString &now, const QString &grpId, const QString &userId);

// The stored form of a plain password: "" for none, else EncryptToHex.
QString storedPassword(const QString &plain);
// The plain password of a stored form. Whole groups of four hex digits are read
// in full; any other text the old way (the first two digits of each group of
// four, leading hex digits only, no digit = 0), never an error.
QString UnCryptPassword(const QString &stored);

// What the password column of the operator list shows for a plain password.
QString maskedPassword(const QString &plain);

// The data of the UPDPWD request: " UpdatePwd " and the new password.
QString updatePwdData(const QString &password);

// The checks of the operations from the edit boxes: the message of the first
// that fails, "" when all pass.
QString checkOperator(const QString &grpId, const QString &userId, const QString &userName, const QString &password);

constexpr int kMaxPasswordChars = 10;

} // namespace qv::OperatorSql

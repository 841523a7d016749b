/*
 * Builds the text of the operator-page statements and converts operator passwords between plain
 * and stored form. Every text value goes into a statement through lit, while `now` and rno are
 * written in unquoted. storedPassword and UnCryptPassword are the two directions of the password
 * column, and maskedPassword and checkOperator serve the edit boxes and the list before any
 * statement is built.
 */
#include "OperatorSql.h"

#include "core/basBase.h"

namespace qv::OperatorSql {

namespace {
// The one place where values are quoted, so every statement quotes them alike.
QString lit(const QString &v) { return QuotStr(v); }
} // namespace

QString users(const QString &grpId)
{
    return QStringLiteral("SELECT RNo, GrpID , UserID , UserName , UserPwd From ID_User ") + QStringLiteral(" Where Grpid = ")
           + lit(grpId) + QStringLiteral("   Order By UserID  ");
}

QString shortInsert(const QString &grpId, const QString &userId, const QString &userName, const QString &now)
{
    return QStringLiteral("Insert into id_user ( GrpID ,UserID ,UserName , FileDate ) values ( ") + lit(grpId)
           + QStringLiteral(" ,") + lit(userId) + QStringLiteral(" ,") + lit(userName) + QStringLiteral(" ,") + now
           + QStringLiteral(" )");
}

// The password is stored through storedPassword, so an empty box writes an empty column rather
// than an encrypted empty text.
QString fullInsert(const QString &grpId, const QString &userId, const QString &userName, const QString &password,
                   const QString &now)
{
    return QStringLiteral("Insert into id_user ( GrpID ,UserID ,UserName , UserPWD , FileDate ) values ( ") + lit(grpId)
           + QStringLiteral(" ,") + lit(userId) + QStringLiteral(" ,") + lit(userName) + QStringLiteral(" ,")
           + lit(storedPassword(password)) + QStringLiteral(" ,") + now + QStringLiteral(" )");
}

QString update(const QString &userId, const QString &userName, const QString &grpId, const QString &password,
               const QString &now, const QString &rno)
{
    return QStringLiteral("Update id_user set  ") + QStringLiteral(" UserID = ") + lit(userId)
           + QStringLiteral(" , UserName = ") + lit(userName) + QStringLiteral(" , GrpID = ") + lit(grpId)
           + QStringLiteral(" , UserPwd = ") + lit(storedPassword(password)) + QStringLiteral(" , UpdDate =  ") + now
           + QStringLiteral(" Where RNO = ") + rno;
}

QString remove(const QString &grpId, const QString &userId)
{
    return QStringLiteral("Delete from  id_user ") + QStringLiteral(" Where GrpID = ") + lit(grpId)
           + QStringLiteral("   And UserID = ") + lit(userId);
}

QString setPassword(const QString &password, const QString &now, const QString &grpId, const QString &userId)
{
    return QStringLiteral("UPDATE id_user SET UserPwd = ") + lit(storedPassword(password))
           + QStringLiteral(" , PwdUpdDate = ") + now + QStringLiteral(" Where GrpID = ") + lit(grpId)
           + QStringLiteral("   And UserID = ") + lit(userId);
}

// Empty stays empty, so "no password" can be told apart from any stored one.
QString storedPassword(const QString &plain) { return plain.isEmpty() ? QString() : EncryptToHex(plain); }

QString UnCryptPassword(const QString &stored)
{
    if (stored.isEmpty())
        return {};
    // DecryptFromHex reports through whole whether the text was read in full; only then is its
    // result trusted as the plain password.
    bool whole = false;
    const QString plain = DecryptFromHex(stored, &whole);
    if (whole)
        return plain;
    QString collected;
    // The fallback steps four characters at a time but reads only the first two of each group; a
    // shorter tail group is still read (five characters give a last group of one).
    for (qsizetype i = 0; i < stored.size(); i += 4) {
        const QString digits = stored.mid(i, 2);
        int value = 0;
        // Leading hex digits are parsed and parsing stops at the first other character, so "4Z"
        // gives 4 and "ZZ" gives 0; "41" gives 0x41 = 65.
        for (QChar c : digits) {
            const int d = c.isDigit() && c.unicode() < 128 ? c.unicode() - '0'
                          : (c.toUpper() >= u'A' && c.toUpper() <= u'F') ? c.toUpper().unicode() - 'A' + 10
                                                                          : -1;
            if (d < 0)
                break;
            value = value * 16 + d;
        }
        collected += QChar(ushort(value));
    }
    // The characters collected this way go through Encrypt before being returned.
    return Encrypt(collected);
}

// Six asterisks whatever the length, so the list shows only whether a password exists.
QString maskedPassword(const QString &plain) { return plain.isEmpty() ? QString() : QStringLiteral("******"); }

QString updatePwdData(const QString &password) { return QStringLiteral(" UpdatePwd ") + password; }

QString checkOperator(const QString &grpId, const QString &userId, const QString &userName, const QString &password)
{
    if (grpId.isEmpty())
        return QStringLiteral("沒有設定組別");
    if (userId.isEmpty())
        return QStringLiteral("沒有設定使用者代號");
    if (userName.isEmpty())
        return QStringLiteral("沒有設定使用者名稱");
    // The limit counts QString units (UTF-16), not bytes.
    if (password.size() > kMaxPasswordChars)
        return QStringLiteral("密碼長度不可超過10個字元");
    return {};
}

} // namespace qv::OperatorSql

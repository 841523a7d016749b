/*
 * Writes the e-invoice log file. PrintInvElogTXT runs the flow: askIds reads or asks for the store
 * and POS numbers, and the output path comes either from a bare test file name in the DAT folder
 * or from the save dialog. writeFile strips line breaks from the stored LineText and selects the
 * period's InvELog rows. Each row becomes one fixed-width line built by line, is encoded to Big5
 * and is buffered into a QSaveFile. Rows that Big5 cannot encode stop the file from being
 * committed; their places are gathered and reported together in one error.
 */
#include "InvELog.h"

#include "core/AppError.h"
#include "core/Formats.h"
#include "core/basADODB.h"
#include "core/basBase.h"
#include "platform/Big5.h"
#include "platform/Prompt.h"

#include <QDir>
#include <QSaveFile>

namespace qv::inv {
namespace InvELog {

namespace {
const QString kMsgTitle = QStringLiteral("訊息視窗");
const QString kCRLF = QStringLiteral("\r\n");

// Every message here shares one title unless the caller passes another, as the no-rows message
// does with an empty title.
void message(const QString &text, const QString &title = kMsgTitle) { Prompt::msgBox(text, vbOKOnly, title); }

// Applied to lineText so that a stored line break cannot split one record over two lines of the
// file.
QString withoutLineBreaks(QString s)
{
    s.remove(QLatin1Char('\n'));
    s.remove(QLatin1Char('\r'));
    return s;
}

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// The stored text form "YYYY/MM/DD ..." is taken as it stands: converting each
// of many rows through a local date and time costs more than the whole line.
QString dateText(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        // Accepts a text value only when its first ten characters follow the pattern dddd/dd/dd
        // and it ends there or goes on with a space; "dddd/dd/dd hh:mm" thus gives its first ten
        // characters.
        if (s.size() >= 10 && s[4] == QLatin1Char('/') && s[7] == QLatin1Char('/') && isDigit(s[0]) && isDigit(s[1]) &&
            isDigit(s[2]) && isDigit(s[3]) && isDigit(s[5]) && isDigit(s[6]) && isDigit(s[8]) && isDigit(s[9]) &&
            (s.size() == 10 || s[10] == QLatin1Char(' ')))
            return s.left(10);
    } else if (v.typeId() == QMetaType::QDateTime) {
        return v.toDateTime().date().toString(QStringLiteral("yyyy/MM/dd"));
    } else if (v.typeId() == QMetaType::QDate) {
        return v.toDate().toString(QStringLiteral("yyyy/MM/dd"));
    }
    // Anything else, including text of another form, goes through ToDate; if that fails, the
    // trimmed text is used unchanged, so the date field may then not be ten characters wide.
    const QDateTime d = ToDate(v);
    return d.isValid() ? d.toString(QStringLiteral("yyyy/MM/dd")) : v.toString().trimmed();
}
// Written back as read or typed; a typed value the database does not take is
// said as not stored, and the file goes on with it.
void keepParam(const QString &key, const QString &value, const QString &what, bool typed)
{
    // keepParamValue returns an empty string when the value was kept; any other text is shown as a
    // warning and the caller goes on.
    if (const QString notStored = keepParamValue(key, value, what, typed); !notStored.isEmpty())
        Prompt::msgBox(notStored, vbExclamation);
}
} // namespace

QString halfMonthCode(const QDate &dateB, const QDate &dateE)
{
    // Example: a period from the 10th to the 20th gives "02", since it neither starts on the 1st
    // nor ends by the 15th; the 1st to the 31st gives "01".
    return (dateB.day() == 1 || dateE.day() <= 15) ? QStringLiteral("01") : QStringLiteral("02");
}

QString fileName(const InvELogIds &ids, const QString &posId, const QDate &dateB, const QDate &dateE)
{
    // Example: store "001", posNo "12345" and a posId ending in "7", with half code "01", give
    // "eInvoice_123457_YYMM01.001", where YYMM is the start's two-digit year and month.
    return QStringLiteral("eInvoice_") + ids.posNo + posId.right(1) + QLatin1Char('_') +
           dateB.toString(QStringLiteral("yyMM")) + halfMonthCode(dateB, dateE) + QLatin1Char('.') + ids.storeNo;
}

QString line(const InvELogIds &ids, const QVariant &logDate, const QString &checkNo, const QString &invNo,
             const QString &bNo, const QString &listNo, const QString &lineText)
{
    QString s;
    // Reserves room for the fixed-width fields ahead of the free text, so appending does not
    // reallocate.
    s.reserve(64 + lineText.size());
    s += ids.storeNo;
    // The store number and date go in unpadded: askIds admits only 3-character store numbers, and
    // dateText gives ten characters for the forms it recognises.
    s += dateText(logDate);
    // The file leaves out what draws nothing: the padding counts without it.
    s += PadRightB(Big5::withoutInvisible(ids.posNo), 6);
    s += PadRightB(Big5::withoutInvisible(checkNo), 20);
    // invNo goes in as read, unpadded and unfiltered; only posNo, checkNo and bNo lose their
    // invisible characters before padding.
    s += invNo;
    s += PadRightB(Big5::withoutInvisible(bNo), 8);
    // listNo is left-padded with zeros to two places, so "3" becomes "03".
    s += PadLeftZeroB(listNo, 2);
    s += withoutLineBreaks(lineText);
    return s;
}

QStringList cleanStatements(DbKind kind)
{
    // PostgreSQL spells the character function chr; every other kind gets char.
    const QString fn = kind == DbKind::PostgreSQL ? QStringLiteral("chr") : QStringLiteral("char");
    return {QStringLiteral(" update InvELog set LineText = REPLACE(LineText, %1(10) , '') ").arg(fn),
            QStringLiteral(" update InvELog set LineText = REPLACE(LineText, %1(13) , '') ").arg(fn)};
}

QString selectStatement(const QString &dateB, const QString &dateE)
{
    // Ordering by LogDate and then RNo fixes the line order of the file. The dates are compared as
    // quoted text, so callers pass them as "yyyy/MM/dd".
    return QStringLiteral(" SELECT LogDate, CheckNo, InvNo,") + QStringLiteral(" BNO, ListNo, LineText") +
           QStringLiteral(" From InvELog") + QStringLiteral(" WHERE LogDate >= ") + QuotStr(dateB) +
           QStringLiteral("   AND LogDate <= ") + QuotStr(dateE) + QStringLiteral(" ORDER BY LogDate , RNo");
}

bool isBareFileName(const QString &name)
{
    // Rejects the separators of both platforms and any "..", so the name cannot reach outside the
    // DAT folder it is joined to.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QStringLiteral("..")))
        return false;
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control)
            return false;
    return true;
}

bool askIds(InvELogIds &ids, const KeypadAsk &keypad)
{
    // ids is cleared first, so on every false return the caller sees empty numbers.
    ids = {};
    // A number that cannot be read is not asked for: the failure is said once and the file ends.
    QString store;
    const ParamRead storeRead = readParam(QStringLiteral("InvELogStoreNo"), store);
    if (storeRead == ParamRead::Failed)
        return false;
    // Only an absent parameter counts as typed; keepParam is told which case it is.
    const bool storeTyped = storeRead == ParamRead::Absent;
    if (storeTyped) {
        message(QStringLiteral("電子發票-未設定參數:店號(InvELogStoreNo)") + kCRLF + QStringLiteral("請輸入店號(3碼):"));
        QString typed;
        // A missing keypad or a cancelled entry leaves store empty, which the length check below
        // refuses.
        if (keypad && keypad(typed))
            store = typed;
    }
    // Exactly three characters are required, whether stored or typed.
    if (store.isEmpty() || store.size() != 3) {
        message(QStringLiteral("電子發票-參數:店號(InvELogStoreNo)設定錯誤,") + kCRLF + QStringLiteral("店號(3碼)"));
        return false;
    }
    keepParam(QStringLiteral("InvELogStoreNo"), store, QStringLiteral("電子發票-參數:店號(InvELogStoreNo)"), storeTyped);

    QString pos;
    const ParamRead posRead = readParam(QStringLiteral("InvELogPosNo"), pos);
    if (posRead == ParamRead::Failed)
        return false;
    const bool posTyped = posRead == ParamRead::Absent;
    if (posTyped) {
        message(QStringLiteral("電子發票-未設定參數:專櫃編號(InvELogPosNo)") + kCRLF + QStringLiteral("請輸入專櫃編號(5碼)"));
        QString typed;
        if (keypad && keypad(typed))
            pos = typed;
    }
    // The POS check has two steps: an empty value or more than six characters gives the
    // setting-error message, then any other length than five gives the shorter one; both return
    // false without storing.
    if (pos.isEmpty() || pos.size() > 6) {
        message(QStringLiteral("電子發票-參數:專櫃編號(vInvELogPosNo)設定錯誤,") + kCRLF + QStringLiteral("專櫃編號(5碼)"));
        return false;
    }
    if (pos.size() != 5) {
        // Not stored: a wrong number kept in xxPARAM would never be asked for again.
        message(QStringLiteral("(InvELogPosNo)設定錯誤,因該為5碼"));
        return false;
    }
    keepParam(QStringLiteral("InvELogPosNo"), pos, QStringLiteral("電子發票-參數:專櫃編號(InvELogPosNo)"), posTyped);
    // ids is filled only after both numbers passed, matching the clear at the top.
    ids.storeNo = store;
    ids.posNo = pos;
    return true;
}

WriteResult writeFile(Database &db, const InvELogIds &ids, const QString &dateB, const QString &dateE,
                      const QString &path)
{
    // The clean statements rewrite every InvELog row, not only the period's. They run before the
    // select, so the LineText read below has no line breaks.
    for (const QString &sql : cleanStatements(db.kind()))
        db.execute(sql);
    Recordset rs = db.query(selectStatement(dateB, dateE));
    // With no rows the function returns before the QSaveFile exists, so no file is created or
    // touched.
    if (rs.eof())
        return WriteResult::NoRows;

    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        throw AppError(errFileIO, QStringLiteral("無法寫入檔案 ") + path + QStringLiteral(" (") + out.errorString() +
                                      QLatin1Char(')'));
    QByteArray buf;
    // Output is gathered in 64 KiB chunks: whenever the buffer reaches 1 << 16 bytes it is written
    // and cleared, and the rest goes out before commit.
    buf.reserve(1 << 16);
    QList<Big5Miss> misses;
    for (; !rs.eof(); rs.moveNext()) {
        // The columns are read by position in select order: LogDate, CheckNo, InvNo, BNO, ListNo,
        // LineText.
        const QString text = line(ids, rs.value(0), rs.text(1), rs.text(2), rs.text(3), rs.text(4), rs.text(5));
        const Big5Result enc = Big5::encodeForFile(text);
        if (!enc.ok()) {
            const QString row = QStringLiteral("發票號碼 ") + rs.text(2);
            // cellMisses is asked which named cells hold the characters Big5 lacks; when it finds
            // none, the row is recorded with the encoder's unmappable characters and no cell name.
            const QList<Big5Miss> found =
                Big5::cellMisses({rs.text(1), rs.text(2), rs.text(3), rs.text(5)},
                                 {QStringLiteral("帳單號碼"), QStringLiteral("發票號碼"), QStringLiteral("統一編號"),
                                  QStringLiteral("明細")},
                                 row);
            misses += found.isEmpty() ? QList<Big5Miss> {{row, QString(), enc.unmappable}} : found;
            continue;
        }
        if (!misses.isEmpty())
            continue; // the file is not written: only the places are gathered
        buf += enc.bytes;
        buf += "\r\n";
        if (buf.size() >= (1 << 16)) {
            if (out.write(buf) != buf.size())
                throw AppError(errFileIO, QStringLiteral("無法寫入檔案 ") + path);
            buf.clear();
        }
    }
    // Any miss throws before commit, so the QSaveFile is discarded and the target keeps its old
    // content; the message lists every miss with the path in native separators.
    if (!misses.isEmpty())
        throw AppError(errInvalidCall, Big5::missMessage(QDir::toNativeSeparators(path), misses), true);
    // The last partial buffer is written, then commit puts the file in place; either step failing
    // throws.
    if (out.write(buf) != buf.size() || !out.commit())
        throw AppError(errFileIO, QStringLiteral("無法寫入檔案 ") + path + QStringLiteral(" (") + out.errorString() +
                                      QLatin1Char(')'));
    return WriteResult::Written;
}

QString PrintInvElogTXT(const QDate &dateB, const QDate &dateE, const QString &testFile, const QString &posId,
                        const KeypadAsk &keypad)
{
    try {
        InvELogIds ids;
        if (!askIds(ids, keypad))
            return {};
        QString path;
        if (!testFile.isEmpty()) {
            if (!isBareFileName(testFile)) {
                message(QStringLiteral("存檔名稱錯誤, 只可為檔名:") + kCRLF + testFile);
                return {};
            }
            // A test file name is joined to the DAT folder only after isBareFileName has accepted
            // it.
            path = DatFolder() + QLatin1Char('/') + testFile;
        } else {
            const QString proposed = DatFolder() + QLatin1Char('/') + fileName(ids, posId, dateB, dateE);
            // The dialog opens on the proposed name in the DAT folder; an empty answer means
            // cancel.
            path = Prompt::saveFileName(QString(), proposed, QStringLiteral("所有檔案(*)|*.*"));
            if (path.isEmpty())
                return {}; // cancelled: no message, no file
        }
        // The dates reach the SQL as "yyyy/MM/dd" text, the form selectStatement compares LogDate
        // with.
        const QString b = dateB.toString(QStringLiteral("yyyy/MM/dd"));
        const QString e = dateE.toString(QStringLiteral("yyyy/MM/dd"));
        if (writeFile(gADO.gcnHQ, ids, b, e, path) == WriteResult::NoRows) {
            message(QStringLiteral("指定期間內無交易資料,請檢查!"), QString());
            return {};
        }
        message(QStringLiteral("發票電子檔轉檔完成!!"));
        return path;
    } catch (const std::exception &e) {
        // Any std::exception, including the database and file errors thrown by writeFile, is shown
        // under this label and gives an empty path, the same as when nothing was written.
        ShowError(QStringLiteral("fmQV0214_PrintInvElogTXT"), e);
        return {};
    }
}

} // namespace InvELog
} // namespace qv::inv

/*
 * Builds the sales-declaration files from the head-office INVOICE table: the monthly fixed-width
 * declaration with its tax-free and blank-invoice records, a month export whose form the
 * WriteInvoice value picks (fixed-width TUVA or comma-separated MERO), and a tab-separated day
 * list of food fee, room charge and tax. Each run asks its questions through its DeclarationAsker,
 * reads gADO.gcnHQ, and stays busy under a BusyGuard while it reads and writes. Rows go through
 * FixedRecordWriter or writeCells into an AtomicTextFile that is committed only after the last
 * row, so a FileBuildError thrown on the way ends the run before commit and is shown as a critical
 * message; other exceptions go to ShowError. Seller values come from xxPARAM through paramValue,
 * typed ones are offered back through keepParamValue, and the TUVA and MERO exports share the
 * folder remembered in the user settings.
 */
#include "SalesDeclaration.h"

#include "AtomicTextFile.h"
#include "FixedRecord.h"
#include "InvoiceKit.h"
#include "core/Formats.h"
#include "core/Globals.h"
#include "core/basADODB.h"
#include "core/basBase.h"
#include "core/basBaseSql.h"
#include "core/fdQV3.h"
#include "platform/Big5.h"
#include "platform/Clock.h"
#include "platform/ProgramInfo.h"
#include "platform/Prompt.h"
#include "platform/UserSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace qv::inv {

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Integer division rounded toward minus infinity, where C++ truncates toward zero: for a = -7, b =
// 2 the truncated -3 has remainder -1 and signs that differ, so it becomes -4; with equal signs or
// no remainder the truncated quotient stands. b must not be 0.
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// The amount in whole hundredths, rounded to the nearest by llround (halves away from zero), so a
// double a hair off a hundredth lands on it.
qint64 cents(double v) { return std::llround(v * 100.0); }

// A field holding the file's separator or a line break would shift the later
// columns or split the row for the program that reads the file: the file is refused.
void refuseSeparators(const QStringList &cols, const QStringList &heads, const QString &invNo,
                      const QString &separators, const QString &named)
{
    // Every column is checked against every separator character; the first hit throws with the
    // invoice number, the column's head (empty when heads has no entry at that place), the value
    // and the separators' name.
    for (qsizetype i = 0; i < cols.size(); ++i)
        for (const QChar c : separators)
            if (cols[i].contains(c))
                throw FileBuildError(QStringLiteral("發票 %1 的%2「%3」含有%4, 檔案未轉出")
                                         .arg(invNo, heads.value(i), cols[i], named));
}

// Busy for the length of a run, whatever way it ends.
class BusyGuard {
public:
    // Sets the asker busy at once; the destructor clears it and empties the status line, also when
    // an exception or an early return leaves the scope.
    explicit BusyGuard(DeclarationAsker &a) : m_a(a) { m_a.setBusy(true); }
    ~BusyGuard()
    {
        m_a.setBusy(false);
        m_a.status(QString());
    }

private:
    DeclarationAsker &m_a;
};

QString dateDigits(const QString &text)
{
    // A text ToDate reads becomes its digits as yyyyMMdd; a text it cannot read goes into the
    // field trimmed, as it stands.
    const QDateTime t = ToDate(text);
    return t.isValid() ? t.toString(QStringLiteral("yyyyMMdd")) : text.trimmed();
}

QString trackOf(const QString &invNo) { return invNo.left(2); }

// The tracks of the period with their counts, larger count first and, on a
// tie, the track that sorts first (the same on every database).
QList<QPair<QString, int>> periodTracks(const QDate &dateB, const QDate &dateE)
{
    // OPDate IS NOT NULL keeps the open day's invoices, which have no business date yet, out of
    // the count; invoices are grouped on the first two characters of InvNo.
    const QString sql = QStringLiteral("SELECT  left(InvNo, 2) as InvMC , count(*) as InvCount FROM INVOICE")
        + QStringLiteral(" WHERE OPDate >= ") + QuotDateHQ(dateB) + QStringLiteral("   AND OPDate <= ")
        + QuotDateHQ(dateE) + QStringLiteral("   AND OPDate IS NOT NULL ") + QStringLiteral(" group by left(InvNo, 2) ")
        + QStringLiteral(" order by count(*) Desc");
    QList<QPair<QString, int>> tracks;
    for (Recordset rs = gADO.gcnHQ.query(sql); !rs.eof(); rs.moveNext())
        tracks.append({rs.text(QStringLiteral("InvMC")), int(Val(rs.value(QStringLiteral("InvCount"))))});
    // The database's order of equal counts is not relied on: the stable sort puts ties in
    // ascending track order, so the pick list and mainTrack agree on any database.
    std::stable_sort(tracks.begin(), tracks.end(), [](const auto &a, const auto &b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    return tracks;
}

// A seller number: read, asked for when the database holds none, checked by
// its Big5 length and written back under the same key. A typed number the
// database does not take is said as not stored; the file goes on with it. A
// read that fails throws, ending the file before anything is asked.
bool sellerNumber(DeclarationAsker &ask, const QString &key, const QString &prompt, int len, const QString &error,
                  QString &value)
{
    // A missing key and an empty value both count as none; only then is the user asked.
    value = paramValue(key).value_or(QString()).trimmed();
    const bool typed = value.isEmpty();
    if (typed)
        value = ask.inputBox(prompt).trimmed();
    // Checked whether read or typed: empty, a Big5 length other than len (9 for InvTaxNo, 8 for
    // TaxNo as run calls it) or a character Big5 cannot encode refuses the number with the
    // critical error text.
    if (value.isEmpty() || Big5::byteLength(value) != len || !Big5::encodeChecked(value).ok()) {
        ask.msgBox(error, vbCritical);
        return false;
    }
    // The parameter as the error names it: its first line without "設定錯誤".
    const QString what = error.section(CRLF, 0, 0).remove(QStringLiteral("設定錯誤"));
    // The value is offered back under key even when it was read, with typed telling which; what is
    // the error's first line without 設定錯誤, e.g. 稅籍編號參數(InvTaxNo). A non-empty return is the
    // not-stored message, shown with an exclamation, and the number is still used.
    if (const QString notStored = keepParamValue(key, value, what, typed); !notStored.isEmpty())
        ask.msgBox(notStored, vbExclamation);
    return true;
}

QString hsFolderKey() { return QStringLiteral("HS_FilePath"); }

void saveExportFolder(const QString &path)
{
    // The chosen file's folder, ending in '/', so exportFolder() can be put straight in front of a
    // file name.
    QString folder = QFileInfo(path).absolutePath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    SaveSetting(QStringLiteral("QV71"), ProgramInfo::name(), hsFolderKey(), folder);
}

} // namespace

// Example: a total of 1000.00 gives c = 100000 and floor(200105 / 210) = 952; 105.00 gives
// floor(21105 / 210) = 100, as 105 / 1.05 + 0.5 = 100.5 cut to 100.
qint64 netOfTotal(double total)
{
    // Int(x / 1.05 + 0.5) on hundredths: floor((2c + 105) / 210).
    return floorDiv(2 * cents(total) + 105, 210);
}

// The sales (net) figure of a tax-inclusive amount: amount / 1.05 to the nearest whole number,
// worked on hundredths so the quotient is exact.
double salesOfAmount(double amount)
{
    const qint64 c = cents(amount);
    // An amount not on whole hundredths (off by more than 1e-6) falls back to the floating
    // quotient, rounded by nearbyint in the current rounding mode.
    if (double(c) != amount * 100.0 && std::fabs(amount * 100.0 - double(c)) > 1e-6)
        return std::nearbyint(amount / 1.05);
    // c / 105 rounded half to even (105 is odd: no exact half on whole hundredths).
    qint64 q = floorDiv(c, 105);
    const qint64 r = c - q * 105;
    // r lies in 0..104 and 2r is never 105, so only a remainder above half rounds up: 1000.00
    // gives c = 100000, q = 952, r = 40, so sales 952; 21.00 gives q = 20, r = 0.
    if (2 * r > 105)
        ++q;
    return double(q);
}

// Turns the tracks, in the order periodTracks gave them, into a recordset of InvMC and InvCount;
// each track text goes through QuotStr and Seq carries its place in the list.
Recordset trackRows(const QList<QPair<QString, int>> &tracks)
{
    // Constant rows with their place, so the list shows the order chosen in code.
    QStringList parts;
    for (int i = 0; i < tracks.size(); ++i)
        parts << QStringLiteral("SELECT %1 AS Seq, %2 AS InvMC, %3 AS InvCount")
                     .arg(QString::number(i), QuotStr(tracks[i].first), QString::number(tracks[i].second));
    if (parts.isEmpty())
        return Recordset();
    return gADO.gcnHQ.query(QStringLiteral("SELECT InvMC, InvCount FROM (") + parts.join(QStringLiteral(" UNION ALL "))
                            + QStringLiteral(") t ORDER BY Seq"));
}

// Equal dates pass; an end before the start leaves a status message and false, before anything is
// asked or read.
bool DatesInOrder(DeclarationAsker &asker, const QDate &dateB, const QDate &dateE)
{
    if (dateE < dateB) {
        asker.status(QStringLiteral("結束日期比開始日期大, 請檢查"), 2);
        return false;
    }
    return true;
}

// --- Monthly sales declaration file ------------------------------------------------

bool MonthDeclarationFile::run(const QDate &dateB, const QDate &dateE, const QList<BlankRange> &blanks)
{
    // Cleared first, so a run that fails or is declined leaves no summary or path of an earlier
    // run.
    m_summary.clear();
    m_path.clear();
    try {
        const QString invType = paramValue(QStringLiteral("INVTYPE")).value_or(QString()).trimmed();
        // INVTYPE empty or 2 gives format 32, 3 gives 35, any other value is used as the format
        // itself.
        QString format = invType.isEmpty() || invType == QStringLiteral("2") ? QStringLiteral("32")
                         : invType == QStringLiteral("3")                    ? QStringLiteral("35")
                                                                             : invType;
        QString taxRegNo, taxNo;
        // InvTaxNo is settled before TaxNo, and a refused number ends the run before any file is
        // chosen; the TaxNo value then names the proposed file.
        if (!sellerNumber(m_ask, QStringLiteral("InvTaxNo"),
                          QStringLiteral("未設定稅籍編號參數(InvTaxNo)") + CRLF + QStringLiteral("請輸入稅籍編號(9碼):"), 9,
                          QStringLiteral("稅籍編號參數(InvTaxNo)設定錯誤") + CRLF + QStringLiteral("稅籍編號(9碼)"), taxRegNo))
            return false;
        if (!sellerNumber(m_ask, QStringLiteral("TaxNo"),
                          QStringLiteral("未設定統編參數(TaxNo)") + CRLF + QStringLiteral("請輸入統編(8碼)"), 8,
                          QStringLiteral("報稅統編參數(TaxNo)設定錯誤") + CRLF + QStringLiteral("報稅統編(8碼)"), taxNo))
            return false;

        const QString path = m_ask.saveFile(DatFolder() + QLatin1Char('/') + taxNo + QStringLiteral(".txt"),
                                            QStringLiteral("銷項申報檔(*.txt)|*.txt|所有檔案(*)|*.*"));
        if (path.isEmpty())
            return false;
        bool append = false;
        if (QFileInfo(path).isFile()) {
            const int a = m_ask.msgBox(QStringLiteral("檔案已存在, 是否要複寫?(") + QDir::toNativeSeparators(path)
                                           + QStringLiteral(")") + CRLF + QStringLiteral("選[否]會附加在原檔案後."),
                                       vbYesNoCancel | vbCritical);
            // 取消, or the question closed unanswered: the file is left as it is.
            if (a != vbYes && a != vbNo)
                return false;
            // No means append; Yes leaves append false, so the file is written anew.
            append = a == vbNo;
        }

        // The track is chosen before the file is touched.
        QString track;
        // With one track or none in the period, the whole period is declared under the INVTYPE
        // format; only with several must the user pick one track and type its format, and
        // declining either question ends the run.
        const QList<QPair<QString, int>> tracks = periodTracks(dateB, dateE);
        if (tracks.size() > 1) {
            if (!m_ask.pickTrack(tracks, track))
                return false;
            QString typed;
            if (!m_ask.numKeypad(QStringLiteral("請輸入發票型別(31/32/35)"), typed))
                return false;
            // Only the length is checked: any two typed characters replace the INVTYPE-derived
            // format.
            if (typed.size() != 2) {
                m_ask.sureOK(QStringLiteral("必需輸入兩碼"), QString());
                return false;
            }
            format = typed;
        }

        // Busy only from here: the questions above are asked while the window is not busy.
        BusyGuard busy(m_ask);
        QString where = QStringLiteral(" WHERE OPDate >= ") + QuotDateHQ(dateB) + QStringLiteral("   AND OPDate <= ")
                        + QuotDateHQ(dateE) + QStringLiteral("   AND OPDate IS NOT NULL ");
        if (!track.isEmpty())
            where += QStringLiteral("   AND Left(InvNo, 2) = ") + QuotStr(track);
        // Whether the period sold anything tax-free, whatever the menu holds now
        // (a seasonal item may have left it): one statement tells.
        const bool withNT = taxFreeLinesIn(gADO.gcnHQ, where);
        // The non-taxable sum of each bill comes with its invoice row: a second
        // statement while the invoices are read would cut their result short on
        // PostgreSQL, and reading them all first would grow with the month.
        QString sql = withNT ? QStringLiteral("SELECT INVOICE.*, ") + taxFreeSum() + QStringLiteral(" as SumAmt, ")
                                   + taxFreeLater() + QStringLiteral(" as LaterAmt FROM INVOICE")
                             : QStringLiteral("SELECT * FROM INVOICE");
        sql += where + QStringLiteral(" Order BY INVNO ");
        Recordset rs = gADO.gcnHQ.query(sql);
        // Nothing to declare ends the run before the file is opened, so a file chosen for
        // overwrite or append stays as it was.
        if (rs.eof()) {
            m_ask.sureOK(QStringLiteral("無資料, 請檢查."), QString());
            return false;
        }

        AtomicTextFile file(path);
        file.open(append);
        const FixedRecordWriter writer(declarationLayout81());
        // ROC year of the start date: 2024 gives 113. month is the start's month, used for the
        // blank records.
        const QString year = QString::number(dateB.year() - 1911);
        const QString month = QString::number(dateB.month());
        // Only formats 31 and 35 split an amount into sales and tax; other formats declare the
        // tax-inclusive amount with tax 0.
        const bool netFormat = format == QStringLiteral("31") || format == QStringLiteral("35");
        qint64 seq = 1, blankCount = 0;
        double total = 0, exemptTotal = 0, excessTotal = 0;
        // One map of field values for every record: a field not set again keeps the previous
        // record's value, so the blank records keep format, taxRegNo, year and seller.
        QHash<QString, QString> v;
        v.insert(QStringLiteral("format"), format);
        v.insert(QStringLiteral("taxRegNo"), taxRegNo);
        v.insert(QStringLiteral("year"), year);
        v.insert(QStringLiteral("seller"), taxNo);
        QString lastInvNo;
        // Every number declared for an invoice, void or not: no blank record may repeat one.
        QSet<QString> issued;

        for (; !rs.eof(); rs.moveNext()) {
            const QString opDate = rs.text(QStringLiteral("OPDate"));
            m_ask.status(QStringLiteral("處理日期：") + opDate);
            const QString invNo = rs.text(QStringLiteral("InvNo"));
            const QString bno = rs.text(QStringLiteral("BNo")).trimmed();
            v.insert(QStringLiteral("seq"), QString::number(seq));
            // The period month of an invoice record is the last two characters of its InvMonth.
            v.insert(QStringLiteral("month"), rs.text(QStringLiteral("InvMonth")).trimmed().right(2));
            v.insert(QStringLiteral("invNo"), invNo);
            double exempt = 0;
            // A void invoice is declared with mark F, no buyer and zero sales and tax, and adds
            // nothing to total or the tax-free sums.
            if (rs.text(QStringLiteral("DelMark")) == QStringLiteral("X")) {
                v.insert(QStringLiteral("buyer"), QString());
                v.insert(QStringLiteral("sales"), QStringLiteral("0"));
                v.insert(QStringLiteral("mark"), QStringLiteral("F"));
                v.insert(QStringLiteral("tax"), QStringLiteral("0"));
            } else {
                double a = Val(rs.value(QStringLiteral("InvAmt")));
                // Without 'NT' lines in the period SumAmt and LaterAmt are not selected: the
                // left-over sum is taken as 0 and LaterAmt is read only once a part is found.
                const double ntLeft = withNT ? Val(rs.value(QStringLiteral("SumAmt"))) : 0.0;
                exempt = taxFreePart(a, ntLeft);
                if (exempt > 0) {
                    // What the bill's invoices cannot take is told once, on its last one.
                    const double excess = taxFreeExcess(a, ntLeft, Val(rs.value(QStringLiteral("LaterAmt"))));
                    if (excess > 0) {
                        WriteLog(QStringLiteral("免稅金額調整> 發票:") + invNo + QStringLiteral(", 帳單:")
                                 + rs.text(QStringLiteral("CheckNo")) + QStringLiteral(" 調整:") + plainNumber(excess));
                        excessTotal += excess;
                    }
                    // The tax-free part leaves the taxable record: the sales, the tax split and
                    // the total all work on what remains.
                    a -= exempt;
                    exemptTotal += exempt;
                }
                double sales = a, tax = 0;
                // Sales and tax are split only for formats 31/35 and only when the invoice has a
                // buyer number: an amount of 1000 gives sales 952 and tax 48; otherwise sales is
                // the whole amount and tax 0.
                if (netFormat && !bno.isEmpty()) {
                    sales = salesOfAmount(a);
                    tax = a - sales;
                }
                total += a;
                v.insert(QStringLiteral("buyer"), bno);
                v.insert(QStringLiteral("sales"), plainNumber(sales));
                v.insert(QStringLiteral("mark"), QStringLiteral("1"));
                v.insert(QStringLiteral("tax"), plainNumber(tax));
            }
            file.writeLine(writer.build(v, invNo));
            ++seq;
            // The tax-free part gets a record of its own under the same invoice number and buyer:
            // mark 3, its sales the part, tax 0, and the next seq.
            if (exempt > 0) {
                v.insert(QStringLiteral("seq"), QString::number(seq));
                v.insert(QStringLiteral("sales"), plainNumber(exempt));
                v.insert(QStringLiteral("mark"), QStringLiteral("3"));
                v.insert(QStringLiteral("tax"), QStringLiteral("0"));
                file.writeLine(writer.build(v, invNo));
                ++seq;
            }
            lastInvNo = invNo;
            // Stored trimmed and upper-cased, the form the blank numbers below are built in, so a
            // case or space difference cannot hide a repeat.
            issued.insert(invNo.trimmed().toUpper());
        }

        // Blank records: the start date's month, no buyer, zero sales and tax, mark D.
        v.insert(QStringLiteral("month"), month);
        v.insert(QStringLiteral("buyer"), QString());
        v.insert(QStringLiteral("sales"), QStringLiteral("0"));
        v.insert(QStringLiteral("mark"), QStringLiteral("D"));
        v.insert(QStringLiteral("tax"), QStringLiteral("0"));
        for (const BlankRange &r : blanks) {
            const QString first = r.first.trimmed(), last = r.second.trimmed();
            if (first.isEmpty() || last.isEmpty())
                continue;
            // A blank range's track must match the last number written, an invoice or the previous
            // blank; a mismatch stops all further ranges with a message, yet the file is still
            // committed with what was written.
            if (!lastInvNo.isEmpty() && lastInvNo.left(2).toUpper() != first.left(2).toUpper()) {
                m_ask.msgBox(QStringLiteral("空白發票的字軌和已使用的發票不同"), vbOKOnly);
                break;
            }
            // The serials are the numbers after the two-character track; the last number's own
            // track is not compared.
            const qint64 from = qint64(Val(first.mid(2))), to = qint64(Val(last.mid(2)));
            // A reversed range also stops the remaining ranges, keeping the records written so
            // far.
            if (from > to) {
                m_ask.msgBox(QStringLiteral("空白發票的號碼設定錯誤"), vbOKOnly);
                break;
            }
            const QString tr = first.left(2).toUpper();
            for (qint64 n = from; n <= to; ++n) {
                // Track plus eight zero-padded digits: track AB and serial 123 give AB00000123.
                const QString no = tr + QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0'));
                // A blank number already declared as an invoice throws before commit is reached,
                // ending the run with this message.
                if (issued.contains(no))
                    throw FileBuildError(QStringLiteral("空白發票 %1 是期間內已開立的發票, 不可再申報為空白, 檔案未轉出")
                                             .arg(no));
                v.insert(QStringLiteral("seq"), QString::number(seq));
                v.insert(QStringLiteral("invNo"), no);
                file.writeLine(writer.build(v, no));
                ++seq;
                ++blankCount;
                lastInvNo = no;
            }
        }
        file.commit();
        m_path = path;

        // seq - 1 counts every record written: invoices, their tax-free records and blanks; total
        // is the taxable amount after the tax-free parts.
        QString msg = QStringLiteral("合計發票金額:") + plainNumber(total) + CRLF + QStringLiteral("轉出發票記錄:")
            + QString::number(seq - 1) + QStringLiteral("筆") + CRLF;
        if (blankCount > 0)
            msg += QStringLiteral("轉出空白發票:") + QString::number(blankCount) + QStringLiteral("筆") + CRLF;
        if (exemptTotal > 0) {
            msg += QStringLiteral("轉出免稅金額:") + plainNumber(exemptTotal) + CRLF;
            if (excessTotal > 0)
                msg += QStringLiteral("  免稅調整:") + plainNumber(excessTotal);
        }
        m_summary = msg;
        m_ask.sureOK(msg, QStringLiteral("訊息視窗"));
        return true;
    } catch (const FileBuildError &e) {
        m_ask.msgBox(e.message(), vbCritical);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQV0214_PrintMonthTXT"), e);
    }
    return false;
}

// --- "月發票轉檔" ---------------------------------------------------------------

MonthFileVariant monthFileVariant(const QString &writeInvoice)
{
    // Trimmed and upper-cased, so tuva and Mero match too; an empty value means TUVA.
    const QString w = writeInvoice.trimmed().toUpper();
    if (w.isEmpty() || w == QStringLiteral("TUVA"))
        return MonthFileVariant::TUVA;
    if (w == QStringLiteral("MERO"))
        return MonthFileVariant::MERO;
    return MonthFileVariant::Unknown;
}

QDate proposedVoucherDate(const QDate &dateE)
{
    // The last day of the end date's month: its first day, one month on, one day back, so an end
    // in February of a leap year gives the 29th.
    return QDate(dateE.year(), dateE.month(), 1).addMonths(1).addDays(-1);
}

QString exportFolder()
{
    // The folder the last TUVA or MERO export was saved in; with none remembered, the data folder
    // with a trailing '/'.
    QString f = GetSetting(QStringLiteral("QV71"), ProgramInfo::name(), hsFolderKey());
    if (f.trimmed().isEmpty())
        f = DatFolder() + QLatin1Char('/');
    return f;
}

bool RunMonthFile(DeclarationAsker &asker, const QString &writeInvoice, const QDate &dateB, const QDate &dateE,
                  const std::function<bool(const QDate &, QDate &)> &pickDate)
{
    if (!DatesInOrder(asker, dateB, dateE))
        return false;
    QString path;
    bool ok = false;
    switch (monthFileVariant(writeInvoice)) {
    case MonthFileVariant::TUVA: {
        QDate voucher;
        // Only TUVA needs a voucher date: pickDate is offered the month's last day, and a declined
        // pick ends without a status message.
        if (!pickDate(proposedVoucherDate(dateE), voucher))
            return false;
        ExportFileTUVA w(asker);
        ok = w.run(dateB, dateE, voucher, path);
        break;
    }
    case MonthFileVariant::MERO: {
        ExportFileMERO w(asker);
        ok = w.run(dateB, dateE, path);
        break;
    }
    case MonthFileVariant::Unknown:
        asker.sureOK(QStringLiteral("作業參數(WriteInvoice)設定錯誤") + CRLF + QStringLiteral("目前只支援TUVA(青嶺)檔案格式"),
                     QString());
        return false;
    }
    // Success names the path run returned; any failure, a declined question inside run included,
    // leaves the same status message.
    if (ok)
        asker.sureOK(QStringLiteral("成功轉出(") + QDir::toNativeSeparators(path) + QStringLiteral(")"), QString());
    else
        asker.status(QStringLiteral("發票檔案轉出失敗"), 2);
    return ok;
}

// A company code of two Big5 bytes, asked for when missing or wrong and
// stored only in that form. A read that fails throws: nothing is asked.
static bool companyCode(DeclarationAsker &ask, QString &code)
{
    // WriteCompNo is good only as exactly two Big5 bytes that encode; a good stored value is used
    // as it is and not written back.
    code = paramValue(QStringLiteral("WriteCompNo")).value_or(QString()).trimmed();
    auto good = [](const QString &c) { return Big5::byteLength(c) == 2 && Big5::encodeChecked(c).ok(); };
    if (!good(code)) {
        const QString typed = ask.inputBox(QStringLiteral("未設定公司別參數(WriteCompNo)") + CRLF + QStringLiteral("請輸入公司別(2碼):")).trimmed();
        // A typed code gets the same test; a good one is offered to keepParamValue and used even
        // when not stored, a bad one ends the export.
        if (good(typed)) {
            // Not stored: said as that alone, and the file goes on with the typed code.
            if (const QString notStored = keepParamValue(QStringLiteral("WriteCompNo"), typed, QStringLiteral("公司別參數(WriteCompNo)"));
                !notStored.isEmpty())
                ask.msgBox(notStored, vbExclamation);
            code = typed;
        } else {
            ask.msgBox(QStringLiteral("公司別參數(WriteCompNo)設定錯誤") + CRLF + QStringLiteral("公司別(2碼)"), vbCritical);
            return false;
        }
    }
    return true;
}

// The closing message of both fixed-width exports.
static QString exportSummary(double total, qint64 count, qint64 voids)
{
    // The void line is added only when there are voids, and it ends without a line break.
    QString msg = QStringLiteral("合計發票金額:") + plainNumber(total) + CRLF + QStringLiteral("轉出發票記錄:")
        + QString::number(count) + QStringLiteral("筆") + CRLF;
    if (voids > 0)
        msg += QStringLiteral("轉出作廢發票:") + QString::number(voids) + QStringLiteral("筆");
    return msg;
}

bool ExportFileTUVA::run(const QDate &dateB, const QDate &dateE, const QDate &voucher, QString &path)
{
    m_summary.clear();
    try {
        // The period's invoices, void ones included, by number; a NULL OPDate fails both
        // comparisons and so stays out.
        const QString sql = QStringLiteral("select * from invoice ") + QStringLiteral(" Where OPDate >= ")
            + QuotDateHQ(dateB) + QStringLiteral("   And OPDate <= ") + QuotDateHQ(dateE) + QStringLiteral(" Order by InvNo");
        // Asked first whether there is anything, closed again before the settings
        // are read: one result at a time on the shared connection.
        if (gADO.gcnHQ.query(sql).eof())
            return false;
        QString comp;
        if (!companyCode(m_ask, comp))
            return false;
        const QString chosen = m_ask.saveFile(exportFolder() + QStringLiteral("RINV") + dateB.toString(QStringLiteral("yyyyMM"))
                                                  + QStringLiteral(".txt"),
                                              QStringLiteral("銷項申報檔(*.txt)|*.txt|所有檔案(*)|*.*"));
        if (chosen.isEmpty())
            return false;
        // The folder is remembered as soon as a file is chosen, even if the export then fails.
        saveExportFolder(chosen);

        BusyGuard busy(m_ask);
        Recordset rs = gADO.gcnHQ.query(sql);
        AtomicTextFile file(chosen);
        file.open(false);
        const FixedRecordWriter writer(exportLayout357());
        double total = 0;
        qint64 count = 0, voids = 0;
        QHash<QString, QString> v;
        v.insert(QStringLiteral("comp"), comp);
        // The tax field is 0 on every record, and the company code and voucher date are the same
        // on all.
        v.insert(QStringLiteral("tax"), QStringLiteral("0"));
        v.insert(QStringLiteral("voucherDate"), voucher.toString(QStringLiteral("yyyyMMdd")));
        for (; !rs.eof(); rs.moveNext()) {
            const QString invNo = rs.text(QStringLiteral("InvNo"));
            const double amt = Val(rs.value(QStringLiteral("InvAmt")));
            ++count;
            const bool isVoid = rs.text(QStringLiteral("DelMark")) == QStringLiteral("X");
            // A void invoice counts in both count and voids, is marked D and takes its void date
            // from UpdDate; its amount is still written but left out of total.
            if (isVoid) {
                ++voids;
                v.insert(QStringLiteral("voidDate"), dateDigits(rs.text(QStringLiteral("UpdDate"))));
            } else {
                total += amt;
                // Removed for a live invoice because the map carries over from the previous
                // record, which may have been void.
                v.remove(QStringLiteral("voidDate"));
            }
            v.insert(QStringLiteral("status"), isVoid ? QStringLiteral("D") : QStringLiteral("1"));
            v.insert(QStringLiteral("invDate"), dateDigits(rs.text(QStringLiteral("InvDate"))));
            v.insert(QStringLiteral("invNo"), invNo);
            v.insert(QStringLiteral("buyer"), rs.text(QStringLiteral("BNo")).trimmed());
            v.insert(QStringLiteral("amount"), plainNumber(amt));
            file.writeLine(writer.build(v, invNo));
        }
        file.commit();
        path = chosen;
        m_summary = exportSummary(total, count, voids);
        m_ask.sureOK(m_summary, QStringLiteral("訊息視窗"));
        return true;
    } catch (const FileBuildError &e) {
        m_ask.msgBox(e.message(), vbCritical);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("WriteInvoiceTUVA"), e);
    }
    return false;
}

// --- CSV export ------------------------------------------------------------------

QString ExportFileMERO::mainTrack(const QDate &dateB, const QDate &dateE)
{
    // The track with the most invoices in the period, a tie going to the one that sorts first;
    // empty when the period has none.
    const QList<QPair<QString, int>> t = periodTracks(dateB, dateE);
    return t.isEmpty() ? QString() : t.first().first;
}

namespace {

bool holdsSeparator(const QString &s)
{
    // The characters that would split a CSV cell or row.
    return s.contains(QLatin1Char(',')) || s.contains(QLatin1Char('\r')) || s.contains(QLatin1Char('\n'));
}

const QStringList &csvHeads()
{
    // The fourteen column heads, in the order writeRow fills its cells; refuseSeparators and
    // writeCells name a column by them.
    static const QStringList h = {
        QStringLiteral("格式"), QStringLiteral("發票日期"), QStringLiteral("發票貨憑證號碼"), QStringLiteral("發票訖號"),
        QStringLiteral("對象統編"), QStringLiteral("銷售額"), QStringLiteral("稅額"), QStringLiteral("總額"),
        QStringLiteral("彙加註記"), QStringLiteral("稅別"), QStringLiteral("稅籍編號"), QStringLiteral("傳票日期"),
        QStringLiteral("傳票編號"), QStringLiteral("傳票序號")};
    return h;
}

} // namespace

bool ExportFileMERO::run(const QDate &dateB, const QDate &dateE, QString &path)
{
    m_summary.clear();
    try {
        // Read once, so every day below splits its invoices by the same main track.
        const QString main = mainTrack(dateB, dateE);
        QStringList days;
        for (Recordset rs = gADO.gcnHQ.query(QStringLiteral("select distinct OPDate from invoice ")
                                             + QStringLiteral(" Where OPDate >= ") + QuotDateHQ(dateB)
                                             + QStringLiteral("   And OPDate <= ") + QuotDateHQ(dateE)
                                             + QStringLiteral(" Order By OPDate "));
             !rs.eof(); rs.moveNext()) {
            // Each stored OPDate is read as a date and kept as yyyy/MM/dd; values that give the
            // same day are listed once, unreadable ones dropped.
            const QDateTime d = ToDate(rs.text(0));
            if (d.isValid() && !days.contains(d.toString(QStringLiteral("yyyy/MM/dd"))))
                days << d.toString(QStringLiteral("yyyy/MM/dd"));
        }
        if (days.isEmpty())
            return false;

        // Used only in the proposed file name: WriteCompNo, else the store name.
        QString comp = paramValue(QStringLiteral("WriteCompNo")).value_or(QString()).trimmed();
        if (comp.isEmpty())
            comp = gShop.gsStoreName.trimmed();

        QString taxNo = paramValue(QStringLiteral("InvTaxNo")).value_or(QString()).trimmed();
        // A missing InvTaxNo is asked for; a typed value is offered for storing only when it is
        // non-empty and holds no comma or line break.
        if (taxNo.isEmpty()) {
            taxNo = m_ask.inputBox(QStringLiteral("未設定分支稅籍參數(InvTaxNo)") + CRLF + QStringLiteral("請輸入分支稅籍:")).trimmed();
            if (!holdsSeparator(taxNo) && !taxNo.isEmpty())
                if (const QString notStored = keepParamValue(QStringLiteral("InvTaxNo"), taxNo, QStringLiteral("分支稅籍參數(InvTaxNo)"));
                    !notStored.isEmpty())
                    m_ask.msgBox(notStored, vbExclamation);
        }
        // Read or typed, an empty or separator-holding number ends the export before a file is
        // chosen.
        if (taxNo.isEmpty()) {
            m_ask.msgBox(QStringLiteral("分支稅籍參數(InvTaxNo)設定錯誤"), vbCritical);
            return false;
        }
        if (holdsSeparator(taxNo)) {
            m_ask.msgBox(QStringLiteral("分支稅籍參數(InvTaxNo)設定錯誤") + CRLF + QStringLiteral("不可含有逗號或換行"), vbCritical);
            return false;
        }

        const QString chosen = m_ask.saveFile(exportFolder() + QStringLiteral("INV") + dateB.toString(QStringLiteral("yyyyMMdd"))
                                                  + comp + QStringLiteral(".csv"),
                                              QStringLiteral("銷項申報檔(*.csv)|*.csv|所有檔案(*)|*.*"));
        if (chosen.isEmpty())
            return false;
        saveExportFolder(chosen);

        BusyGuard busy(m_ask);
        AtomicTextFile file(chosen);
        file.open(false);
        const QDate today = Clock::today();
        const QString voucherDay = today.toString(QStringLiteral("yyyy/MM/dd"));
        // Every row carries today's day and one voucher number: today's digits followed by J00001.
        const QString voucherNo = today.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("J00001");
        double grand = 0;
        qint64 count = 0, voids = 0, counter = 0;
        file.writeTextLine(csvHeads().join(QLatin1Char(',')), QStringLiteral("標題"));

        auto writeRow = [&](const QString &fmt, const QString &day, const QString &first, const QString &last,
                            const QString &bno, double total) {
            // counter steps by 2, so the rows' serials are 2, 4, 6 and so on.
            counter += 2;
            // Net by netOfTotal, tax as the rest: a total of 1000 gives 952 and 48. Any separator
            // in a cell throws before the row is written.
            const qint64 net = netOfTotal(total);
            const QStringList cols = {fmt, day, first, last, bno, QString::number(net), plainNumber(total - double(net)),
                                      plainNumber(total), QString(), QStringLiteral("應稅"), taxNo, voucherDay,
                                      voucherNo, QString::number(counter)};
            refuseSeparators(cols, csvHeads(), first, QStringLiteral(",\r\n"), QStringLiteral("逗號或換行"));
            file.writeCells(cols, QLatin1Char(','), csvHeads(), QStringLiteral("發票號碼 ") + first);
        };
        // Counts each row read and adds it to grand; a void invoice is counted as a void and takes
        // part with amount 0.
        auto amountOf = [&](const Recordset &rs) {
            double a = Val(rs.value(QStringLiteral("InvAmt")));
            if (rs.text(QStringLiteral("DelMark")) == QStringLiteral("X")) {
                a = 0;
                ++voids;
            }
            ++count;
            grand += a;
            return a;
        };

        for (const QString &day : days) {
            const QString base = QStringLiteral("select * from invoice where OPdate = ") + QuotDateHQ(day);
            // Invoices off the main track get one row each: format 31 with their buyer number, 32
            // without.
            for (Recordset rs = gADO.gcnHQ.query(base + QStringLiteral(" and left(invno, 2) <> ") + QuotStr(main)
                                                 + QStringLiteral(" order by invno "));
                 !rs.eof(); rs.moveNext()) {
                const double a = amountOf(rs);
                const QString bno = rs.text(QStringLiteral("BNo")).trimmed();
                writeRow(bno.isEmpty() ? QStringLiteral("32") : QStringLiteral("31"), day,
                         rs.text(QStringLiteral("InvNo")), QString(), bno, a);
            }
            // Main-track invoices form runs of consecutive numbers, each written as one format-32
            // row from first to last with the run's summed amount and no buyer number: AB00000001,
            // AB00000002, AB00000004 give rows AB00000001–AB00000002 and AB00000004–AB00000004.
            bool open = false;
            QString first, last;
            double runTotal = 0;
            for (Recordset rs = gADO.gcnHQ.query(base + QStringLiteral(" and left(invno, 2) = ") + QuotStr(main)
                                                 + QStringLiteral(" order by invno "));
                 !rs.eof(); rs.moveNext()) {
                const double a = amountOf(rs);
                const QString no = rs.text(QStringLiteral("InvNo"));
                // The number that would continue the run: last's serial plus one, eight digits; it
                // matters only while a run is open.
                const QString next = QStringLiteral("%1").arg(qint64(Val(last.mid(2))) + 1, 8, 10, QLatin1Char('0'));
                // A change of track or a gap closes the run before this invoice starts a new one;
                // a void invoice keeps the run going with amount 0.
                if (open && (trackOf(no) != trackOf(last) || no.mid(2) != next)) {
                    writeRow(QStringLiteral("32"), day, first, last, QString(), runTotal);
                    open = false;
                }
                if (!open) {
                    open = true;
                    first = last = no;
                    runTotal = a;
                } else {
                    last = no;
                    runTotal += a;
                }
            }
            if (open)
                writeRow(QStringLiteral("32"), day, first, last, QString(), runTotal);
        }
        file.commit();
        path = chosen;
        m_summary = exportSummary(grand, count, voids);
        m_ask.sureOK(m_summary, QStringLiteral("訊息視窗"));
        return true;
    } catch (const FileBuildError &e) {
        m_ask.msgBox(e.message(), vbCritical);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQV0214_WriteInvoiceMERO"), e);
    }
    return false;
}

// --- Fee day list ----------------------------------------------------------------

bool FeeDayList::run(const QString &opDateText)
{
    // The business day as DBDateSave gives it; an empty result asks for a day and reads nothing.
    const QString opDate = DBDateSave(opDateText);
    if (opDate.isEmpty()) {
        m_ask.status(QStringLiteral("請選擇營業日期"), 2);
        return false;
    }
    try {
        BusyGuard busy(m_ask);
        m_rows.clear();
        // The heading row and every data row have ten cells, the last always empty; m_rows stays
        // filled even when the save below is declined.
        m_rows << QStringList{QStringLiteral("發票號碼"), QStringLiteral("客戶統編"), QStringLiteral("帳單號碼"),
                              QStringLiteral("餐飲費"), QStringLiteral("包廂費"), QStringLiteral("稅額"),
                              QStringLiteral("發票金額"), QStringLiteral("作廢"), QStringLiteral("備註"), QString()};
        // The bare open-day condition: on the start day, invoices without a business date yet are
        // listed too.
        const QString cond = openDayWhere(opDate, OpenDayForm::Bare);
        for (Recordset rs = gADO.gcnHQ.query(QStringLiteral(" SELECT  InvNo, InvDate, InvType, BNo, CheckNo, InvAmt,  ")
                                             + QStringLiteral(" DelMark,  Remark, SCharge, ") + taxFreeSum()
                                             + QStringLiteral(" as TaxFree ") + QStringLiteral("  From INVOICE ")
                                             + cond + QStringLiteral("  Order By InvNo "));
             !rs.eof(); rs.moveNext()) {
            // roomSplit takes SCharge as the room charge and the invoice's tax-free part; the
            // remark column shows only a masked card number.
            const double amount = Val(rs.text(QStringLiteral("InvAmt")));
            const RoomSplit split = roomSplit(amount, Val(rs.text(QStringLiteral("SCharge"))),
                                              taxFreePart(amount, Val(rs.text(QStringLiteral("TaxFree")))));
            m_rows << QStringList{rs.text(QStringLiteral("InvNo")), rs.text(QStringLiteral("BNo")),
                                  rs.text(QStringLiteral("CheckNo")), FormatAmt(split.foodNet),
                                  FormatAmt(split.roomNet), FormatAmt(split.tax), FormatAmt(amount),
                                  rs.text(QStringLiteral("DelMark")) == QStringLiteral("X") ? QStringLiteral("作廢") : QString(),
                                  cardRemarkCell(rs.text(QStringLiteral("Remark"))),
                                  QString()};
        }
        // Asked only after all rows are read, with no proposed name; declining ends the run with
        // false.
        const QString chosen = m_ask.saveFile(QString(), QStringLiteral("EXCEL檔案(*.xls)|*.xls|"));
        if (chosen.isEmpty())
            return false;
        AtomicTextFile file(chosen);
        file.open(false);
        for (qsizetype k = 0; k < m_rows.size(); ++k) {
            const QStringList &r = m_rows[k];
            // Only data rows are checked for a tab or line break; the heading row is written as it
            // is.
            if (k > 0)
                refuseSeparators(r, m_rows.first(), r.first(), QStringLiteral("\t\r\n"), QStringLiteral("Tab或換行"));
            file.writeCells(r, QLatin1Char('\t'), m_rows.first(), QStringLiteral("發票號碼 ") + r.first());
        }
        file.commit();
        m_ask.msgBox(QStringLiteral("存入.csv - EXCEL資料檔: ") + QDir::toNativeSeparators(chosen), vbExclamation);
        return true;
    } catch (const FileBuildError &e) {
        m_ask.msgBox(e.message(), vbCritical);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQV0214_cmdKTVSaveCSV_Click"), e);
    }
    return false;
}

} // namespace qv::inv

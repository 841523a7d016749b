/*
 * Provides a modal editor for one message text, kept between uses in the user settings under the
 * program's name. ShowForm fills the edit box from the setting, waits for the window, stores the
 * edited text back and hands it to the caller only when OK closed it; fbCancel carries that choice
 * from the buttons and the close box. Load and Save move the text to and from a Big5 file through
 * LoadText and SaveText. Both report their own failures and return false, and a failed load leaves
 * the edit box unchanged.
 */
#include "fmMsgEdit.h"

#include "DialogKit.h"

#include "core/basBaseForms.h"
#include "core/AppError.h"
#include "core/basBase.h"
#include "platform/Big5.h"
#include "platform/ProgramInfo.h"
#include "platform/Prompt.h"
#include "platform/UserSettings.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace qv {

namespace {
const QString kApp = QStringLiteral("QV71");
const QString kKey = QStringLiteral("SendMsg");

// The one box of a message file whose bytes are not Big5: the file, the lines
// holding such bytes (a line feed is never inside a Big5 character, so each
// line is judged alone) and that the text being edited stays.
QString notBig5(const QString &file, const QByteArray &bytes, int invalidBytes)
{
    // At most ten line numbers are listed; a larger count is given as a total after them.
    constexpr qsizetype kShown = 10;
    QStringList lines;
    int bad = 0;
    int lineNo = 0;
    // Lines are split at LF only, so a CRLF line keeps its CR; after the last LF, pos passes the
    // end and no empty line is counted.
    for (qsizetype pos = 0; pos < bytes.size();) {
        qsizetype end = bytes.indexOf('\n', pos);
        if (end < 0)
            end = bytes.size();
        ++lineNo;
        // The short-circuit counts bad only for a bad line and keeps only the first ten numbers:
        // with 12 bad lines the list holds 10 numbers and more reads ' 等 12 行'.
        if (!Big5::decodeChecked(bytes.mid(pos, end - pos)).ok() && ++bad <= kShown)
            lines << QString::number(lineNo);
        pos = end + 1;
    }
    const QString more = bad > kShown ? QStringLiteral(" 等 %1 行").arg(bad) : QString();
    return QStringLiteral("訊息檔沒有載入: ") + QDir::toNativeSeparators(file) + QStringLiteral("\r\n")
         + QStringLiteral("檔案不是 Big5 文字: 第 %1 行%2含有非Big5位元組 (共 %3 個). 編輯中的訊息沒有變更.")
               .arg(lines.join(QStringLiteral(", ")), more)
               .arg(invalidBytes);
}

// The one box of a message file that is there but cannot be opened.
QString notOpened(const QString &file)
{
    return QStringLiteral("訊息檔沒有載入: ") + QDir::toNativeSeparators(file) + QStringLiteral("\r\n")
         + QStringLiteral("無法開啟檔案 (沒有讀取權限或檔案被占用). 編輯中的訊息沒有變更.");
}
} // namespace

fmMsgEdit &fmMsgEdit::instance()
{
    // Created on first call without a parent and kept for the rest of the run.
    static fmMsgEdit *form = new fmMsgEdit;
    return *form;
}

fmMsgEdit::fmMsgEdit() : QDialog(nullptr)
{
    setObjectName(QStringLiteral("fmMsgEdit"));
    setWindowTitle(QStringLiteral("編輯即時訊息"));
    setModal(true);
    auto *lay = new QVBoxLayout(this);
    txtMsg = new QPlainTextEdit(this);
    txtMsg->setObjectName(QStringLiteral("txtMsg"));
    lay->addWidget(txtMsg, 1);
    auto *bar = new QHBoxLayout;
    // Builds each button owned by the dialog with auto-default off and adds it to the bar; Load
    // and Save sit left of the stretch, OK and Cancel right of it.
    auto mk = [&](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
    EnterPressesFocusedButton(this);
        bar->addWidget(b);
        return b;
    };
    cmdLoad = mk("cmdLoad", QStringLiteral("載入"));
    cmdSave = mk("cmdSave", QStringLiteral("存檔"));
    bar->addStretch();
    cmdOK = mk("cmdOK", QStringLiteral("確定"));
    cmdCancel = mk("cmdCancel", QStringLiteral("取消"));
    lay->addLayout(bar);
    resize(dlg::px(7200), dlg::px(4800));
    connect(cmdOK, &QPushButton::clicked, this, &fmMsgEdit::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &fmMsgEdit::cmdCancel_Click);
    connect(cmdLoad, &QPushButton::clicked, this, &fmMsgEdit::cmdLoad_Click);
    connect(cmdSave, &QPushButton::clicked, this, &fmMsgEdit::cmdSave_Click);
}

bool fmMsgEdit::ShowForm(QString &pvMsg)
{
    try {
        // The box starts from the text stored at the last closing under this program's name.
        txtMsg->setPlainText(GetSetting(kApp, ProgramInfo::name(), kKey));
        // The close box counts as cancel.
        fbCancel = true;
        dlg::centerOnScreen(this);
        exec();
        // The text is cut to kMaxChars and saved to the setting before the cancel check, so a
        // cancelled edit is also kept for next time; only OK hands it to the caller.
        const QString text = editedText().left(kMaxChars);
        SaveSetting(kApp, ProgramInfo::name(), kKey, text);
        if (fbCancel)
            return false;
        pvMsg = text;
        return true;
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmMsgEdit_ShowForm"), e);
        return false;
    }
}

QString fmMsgEdit::editedText() const
{
    // The stores get the line ends of a Windows text box.
    return txtMsg->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
}

void fmMsgEdit::closeEvent(QCloseEvent *e)
{
    fbCancel = true;
    QDialog::closeEvent(e);
}

void fmMsgEdit::cmdOK_Click()
{
    // OK clears fbCancel and hides the window, which ends exec in ShowForm so the flag can be read
    // there.
    fbCancel = false;
    hide();
}

void fmMsgEdit::cmdCancel_Click()
{
    fbCancel = true;
    hide();
}

void fmMsgEdit::cmdLoad_Click()
{
    try {
        // An empty name is reported as no file named.
        const QString file = Prompt::openFileName(QStringLiteral("開啟訊息檔"), QString(), QStringLiteral("訊息檔 (*.txt)"));
        if (file.isEmpty()) {
            Prompt::msgBox(QStringLiteral("未指定檔名"), vbCritical);
            return;
        }
        // A missing file or a directory is reported here, because LoadText returns false without a
        // message for that case.
        if (!QFileInfo(file).isFile()) {
            Prompt::msgBox(QStringLiteral("找不到訊息檔: ") + QDir::toNativeSeparators(file), vbCritical);
            return;
        }
        // A file found but not read is said by LoadText itself, once.
        QString text;
        // On a failed load the box keeps its text.
        if (LoadText(file, text))
            txtMsg->setPlainText(text);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmMsgEdit_cmdLoad_Click"), e);
    }
}

void fmMsgEdit::cmdSave_Click()
{
    try {
        const QString text = editedText();
        // An empty box is refused before any file dialog opens.
        if (text.isEmpty()) {
            Prompt::msgBox(QStringLiteral("沒有訊息可存檔"), vbCritical);
            return;
        }
        const QString file = Prompt::saveFileName(QStringLiteral("訊息存檔"), QString(), QStringLiteral("訊息檔 (*.txt *.TXT)"));
        if (file.isEmpty()) {
            Prompt::msgBox(QStringLiteral("未指定檔名"), vbCritical);
            return;
        }
        // A text refused or a file not written is said by SaveText itself, once.
        SaveText(file, text);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmMsgEdit_cmdSave_Click"), e);
    }
}

bool fmMsgEdit::LoadText(const QString &pvTextFile, QString &pvText)
{
    try {
        // An empty or missing path returns false with no message; cmdLoad_Click checks the same
        // first so it can report it.
        if (pvTextFile.isEmpty() || !QFileInfo(pvTextFile).isFile())
            return false;
        QFile f(pvTextFile);
        // Open and decode failures are raised as AppError and reported once by the catch below,
        // which returns false.
        if (!f.open(QIODevice::ReadOnly))
            throw AppError(errFileNotFound, notOpened(pvTextFile), true);
        const QByteArray bytes = f.readAll();
        // An invalid byte is reported rather than turned into "?".
        const Big5Text decoded = Big5::decodeChecked(bytes);
        if (!decoded.ok())
            throw AppError(errTypeMismatch, notBig5(pvTextFile, bytes, decoded.invalidBytes), true);
        QString text;
        // CRLF is folded to LF before splitting, so each line is rebuilt with one CRLF: 'a\r\nb'
        // and 'a\r\nb\r\n' both give 'a\r\nb\r\n', and an empty file gives an empty text with
        // true.
        const QStringList lines = QString(decoded.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // The text after the last line end is a line only when it holds something.
            if (i == lines.size() - 1 && lines.at(i).isEmpty())
                break;
            text += lines.at(i) + QStringLiteral("\r\n");
        }
        pvText = text;
        return true;
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmRMT_LoadText"), e);
        return false;
    }
}

bool fmMsgEdit::SaveText(const QString &pvTextFile, const QString &pvText)
{
    try {
        // Nothing is written for an empty path or an empty text.
        if (pvTextFile.isEmpty() || pvText.isEmpty())
            return false;
        const Big5Result enc = Big5::encodeForFile(pvText);
        if (!enc.ok()) {
            QList<Big5Miss> misses;
            // On an encoding miss each line split at LF is checked alone, so the report can name
            // it by its number counted from 1.
            const QStringList lines = pvText.split(u'\n');
            for (qsizetype i = 0; i < lines.size(); ++i)
                misses += Big5::cellMisses({lines[i]}, {QStringLiteral("訊息")}, QStringLiteral("第 %1 行").arg(i + 1));
            throw AppError(errTypeMismatch, Big5::missMessage(QDir::toNativeSeparators(pvTextFile), misses), true);
        }
        const QByteArray &bytes = enc.bytes;
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // write leaves any earlier file as it was.
        QSaveFile f(pvTextFile);
        if (!f.open(QIODevice::WriteOnly))
            throw AppError(errFileIO, f.errorString());
        // A short write or a failed commit is reported with the file's error text.
        if (f.write(bytes) != bytes.size() || !f.commit())
            throw AppError(errFileIO, f.errorString());
        return true;
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmRMT_SaveText"), e);
        return false;
    }
}

} // namespace qv

#pragma once
// The message editor: the text head office sends to the stores. The last text
// is kept per user (SendMsg) and found again at the next call; messages can be
// loaded from and saved to Big5 text files.

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;

namespace qv {

class fmMsgEdit : public QDialog {
    Q_OBJECT
public:
    static fmMsgEdit &instance();

    // Longest text kept and handed back.
    static constexpr int kMaxChars = 512;

    // Shows the editor with the saved text; true and pvMsg = the text when the
    // operator confirms. The text is saved as SendMsg either way.
    bool ShowForm(QString &pvMsg);
    // A Big5 text file, each line followed by CR LF; false (pvText untouched)
    // when it does not exist or cannot be read or decoded.
    static bool LoadText(const QString &pvTextFile, QString &pvText);
    // Writes the text in Big5 through a temporary file; false (nothing written)
    // for an empty name or text, or a text with characters Big5 lacks.
    static bool SaveText(const QString &pvTextFile, const QString &pvText);

    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdLoad_Click();
    void cmdSave_Click();

    bool fbCancel = false;

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    fmMsgEdit();
    // The text of txtMsg with CR LF line ends.
    QString editedText() const;
    QPlainTextEdit *txtMsg;
    QPushButton *cmdOK, *cmdCancel, *cmdLoad, *cmdSave;
};

} // namespace qv

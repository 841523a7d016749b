#pragma once
// What the report preview windows (frmPrint, frmVSPBlank, fm0301Blank, frmVSP7)
// share: the print control vsp shown one page at a time, paging, zoom, printing,
// the hidden mirror grid fgList with ResetPage and AddFGLine, and the page
// stamping when a report ends its document. Each window says what it stamps and
// which parts it has.
//
// A builder creates a window (for a preview left open: new, with
// Qt::WA_DeleteOnClose), draws on vsp(), ends the document and calls Show().

#include "platform/FlexGrid.h"
#include "preview/ReportExport.h"
#include "platform/PrintDoc.h"

#include <QDialog>
#include <QImage>
#include <QString>
#include <QVariant>

#include <optional>

class QPushButton;
class QFrame;

namespace qv {

class PrintView;

class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    ~PreviewWindow() override;

    // Report title and program id (read by the page stamping and the export).
    QString fvHeader;
    QString fvProgID;

    PrintDoc &vsp() { return m_vsp; }
    PrintView *view() const { return m_view; }
    FlexGrid &fgList() { return m_fgList; }

    // Modal (1) waits until the operator leaves the window; 0 shows it and returns.
    void Show(int modal = 0);

    // Resets the print control and the mirror grid for a new report; with a
    // column count the grid gets that many columns and the save buttons appear.
    void ResetPage(std::optional<int> pvFGCols = std::nullopt);
    // Mirrors one report table row into the hidden grid; the result is empty.
    QVariant AddFGLine(const QString &pvLine);
    // Prints the text of a text box as a document of its own and shows the window.
    void PrintTXT(const QString &pTxtCtrl, const QVariant &pvPaperType = QVariant());
    // Lays out a text file as the preview document and shows the window.
    void PrintFile(const QVariant &pvFileName, const QVariant &pvPaperType = QVariant());
    // True when a printer of exactly that name is installed.
    bool IsPrinterInstalled(const QVariant &pvPrinter);

    // Exports of the mirror grid (windows with a mirror grid).
    QVariant Save2XLS(FlexGrid &pFG, const QString &psFileName);
    QVariant Save2SampleXLS(FlexGrid &pFG, const QString &psFileName);
    QVariant SaveCSV(const QVariant &pvPath, const QVariant &pvFileName = QVariant());
    void cmdSaveDoc_Click();
    void cmdSaveXLS_Click();

    // Handlers of the window's controls, public so builders and tests can press them.
    void cmdFirst_Click();
    void cmdPrevious_Click();
    void cmdNext_Click();
    void cmdLast_Click();
    void cmdPrint_Click();
    void cmdPrintPage_Click();
    void cmdSetupPrinter_Click();
    void cmdSetupPage_Click();
    void vsFrame_Click();
    void cmdExit_Click();

protected:
    struct Parts {
        QString name;            // window name used in error reports
        QString endDocName;      // name reported when stamping fails
        bool buttons = true;     // navigation and print buttons
        bool mirror = true;      // fgList and the save buttons
        QString resetSeparators = QStringLiteral("#;");
        QString resetFont = QStringLiteral("標楷體");
        int txtZoom = 0;         // PrintTXT zoom percentage (0: unchanged)
        int txtFontSize = 10;
        bool txtMargins = false; // PrintTXT sets left and right margins to 1200
        bool restoreFolder = false; // the CSV button returns to the program's folder
    };
    PreviewWindow(const Parts &parts, QWidget *parent);
    // Drawn over every finished page when a builder ends its document.
    virtual void stampPage(int page, int pageCount) {}
    // Called from the constructor of the concrete window (its load step).
    void loadDefaults(bool separatorsAndMargins);
    void reject() override;

    Parts m_parts;
    PrintDoc m_vsp;
    FlexGrid m_fgList;
    QImage m_logo;

private:
    void vsp_EndDoc();
    QString defaultFileName() const;
    void showOpenFailure(const QString &path);
    // The settings a new report starts from: separators, spacing, margins and font.
    void applyPageDefaults();
    // Save2XLS and Save2SampleXLS: one workbook writer. An output that cannot be opened is
    // shown as such under shownPath; a failure while writing goes to ShowError under procName.
    using WorkbookSave = bool (*)(const FlexGrid &, const QString &, QString *, ReportExport::SaveFailure *);
    bool saveWorkbook(WorkbookSave save, FlexGrid &pFG, const QString &psFileName, const QString &shownPath,
                      const char *procName);
    bool reportPrintFailure(const QString &proc, bool ok, bool ret);

    PrintView *m_view = nullptr;
    QFrame *m_vsFrame = nullptr;
    QPushButton *m_cmdFirst = nullptr, *m_cmdPrevious = nullptr, *m_cmdNext = nullptr, *m_cmdLast = nullptr;
    QPushButton *m_cmdPrint = nullptr, *m_cmdPrintPage = nullptr, *m_cmdSetupPrinter = nullptr;
    QPushButton *m_cmdSaveDoc = nullptr, *m_cmdSaveXLS = nullptr, *m_cmdExit = nullptr;

protected:
    QPushButton *cmdSaveDoc() const { return m_cmdSaveDoc; }
    QPushButton *cmdSaveXLS() const { return m_cmdSaveXLS; }
};

} // namespace qv

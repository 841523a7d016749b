/*
 * Implements the shared report preview dialog: a PrintDoc (m_vsp) that a builder draws on, shown
 * page by page in a PrintView, with an optional button bar and a hidden FlexGrid mirror used for
 * the CSV and XLSX exports. The Parts given by the concrete window decide which controls exist,
 * which separators and font a reset applies, and which names errors are reported under. A builder
 * calls ResetPage, draws on vsp() while passing each table row to AddFGLine, ends the document and
 * calls Show. The docEnded signal runs vsp_EndDoc, which lets the subclass stamp every page
 * through stampPage.
 */
#include "preview/PreviewWindow.h"

#include "core/basADODB.h"
#include "core/basBase.h"
#include "core/basBaseForms.h"
#include "dialogs/frmSure.h"
#include "platform/ProgramInfo.h"
#include "platform/Prompt.h"
#include "preview/ReportExport.h"
#include "platform/PrintView.h"
#include "platform/PrinterCatalog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

namespace qv {

namespace {
// Used only by reportPrintFailure, paired with the print control's last error text.
constexpr int errPrinter = 482; // the classic "printer error" number

// autoDefault is off, so QDialog's default-button handling does not take over a button when it
// gets focus.
QPushButton *button(QWidget *parent, QLayout *layout, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    layout->addWidget(b);
    return b;
}
} // namespace

// The button bar is built only when parts.buttons is set; otherwise every m_cmd pointer stays
// null, which cmdPrint_Click and ResetPage check before touching them.
PreviewWindow::PreviewWindow(const Parts &parts, QWidget *parent)
    : QDialog(parent), m_parts(parts), m_fgList(0, 100, 0, 0)
{
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("報表預覽畫面"));
    EnterPressesFocusedButton(this);
    m_fgList.setName(QStringLiteral("fgList"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    if (parts.buttons) {
        auto *elaMin = new QFrame(this);
        elaMin->setObjectName(QStringLiteral("elaMin"));
        auto *bar = new QHBoxLayout(elaMin);
        bar->setContentsMargins(0, 0, 0, 0);
        m_cmdFirst = button(elaMin, bar, "cmdFirst", QStringLiteral("第一頁"));
        m_cmdPrevious = button(elaMin, bar, "cmdPrevious", QStringLiteral("上一頁"));
        m_cmdNext = button(elaMin, bar, "cmdNext", QStringLiteral("下一頁"));
        m_cmdLast = button(elaMin, bar, "cmdLast", QStringLiteral("最後一頁"));
        m_cmdPrint = button(elaMin, bar, "cmdPrint", QStringLiteral("&P 列印"));
        m_cmdPrintPage = button(elaMin, bar, "cmdPrintPage", QStringLiteral("列印本頁"));
        m_cmdSetupPrinter = button(elaMin, bar, "cmdSetupPrinter", QStringLiteral("指定印表機"));
        // Save buttons exist only with a mirror grid and start hidden; ResetPage shows them when
        // it is given a column count.
        if (parts.mirror) {
            m_cmdSaveDoc = button(elaMin, bar, "cmdSaveDoc", QStringLiteral("存檔CSV"));
            m_cmdSaveXLS = button(elaMin, bar, "cmdSaveXLS", QStringLiteral("存檔XLS"));
            m_cmdSaveDoc->hide();
            m_cmdSaveXLS->hide();
        }
        // Null when mirror is off, so the export handlers are connected only when their buttons
        // exist.
        if (m_cmdSaveDoc) {
            connect(m_cmdSaveDoc, &QPushButton::clicked, this, &PreviewWindow::cmdSaveDoc_Click);
            connect(m_cmdSaveXLS, &QPushButton::clicked, this, &PreviewWindow::cmdSaveXLS_Click);
        }
        bar->addStretch();
        m_cmdExit = button(elaMin, bar, "cmdExit", QStringLiteral("離開"));
        outer->addWidget(elaMin);
        connect(m_cmdFirst, &QPushButton::clicked, this, &PreviewWindow::cmdFirst_Click);
        connect(m_cmdPrevious, &QPushButton::clicked, this, &PreviewWindow::cmdPrevious_Click);
        connect(m_cmdNext, &QPushButton::clicked, this, &PreviewWindow::cmdNext_Click);
        connect(m_cmdLast, &QPushButton::clicked, this, &PreviewWindow::cmdLast_Click);
        connect(m_cmdPrint, &QPushButton::clicked, this, &PreviewWindow::cmdPrint_Click);
        connect(m_cmdPrintPage, &QPushButton::clicked, this, &PreviewWindow::cmdPrintPage_Click);
        connect(m_cmdSetupPrinter, &QPushButton::clicked, this, &PreviewWindow::cmdSetupPrinter_Click);
        connect(m_cmdExit, &QPushButton::clicked, this, &PreviewWindow::cmdExit_Click);
    }
    m_vsFrame = new QFrame(this);
    m_vsFrame->setObjectName(QStringLiteral("vsFrame"));
    auto *frameLayout = new QVBoxLayout(m_vsFrame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    m_view = new PrintView(m_vsFrame);
    frameLayout->addWidget(m_view);
    outer->addWidget(m_vsFrame, 1);
    // The view renders m_vsp, which lives as long as the window.
    m_view->setDocument(&m_vsp);
    connect(m_view, &PrintView::clicked, this, &PreviewWindow::vsFrame_Click);
    connect(&m_vsp, &PrintDoc::docEnded, this, &PreviewWindow::vsp_EndDoc);
    resize(1000, 760);
}

PreviewWindow::~PreviewWindow() = default;

// Sets zoom only with a button bar, whereas ResetPage sets it in every case.
void PreviewWindow::loadDefaults(bool separatorsAndMargins)
{
    m_vsp.setPreview(true);
    m_view->setPage(1);
    if (separatorsAndMargins)
        applyPageDefaults();
    if (m_parts.buttons) {
        m_view->setZoom(80);
        m_view->setZoomMode(3);
    }
}

// Shared by loadDefaults and ResetPage; separators and font come from Parts, the other values are
// fixed.
void PreviewWindow::applyPageDefaults()
{
    m_vsp.setTableSeparators(m_parts.resetSeparators);
    m_vsp.setLineSpacing(120);
    m_vsp.setExtraSpacing(70);
    m_vsp.setTableBorder(7);
    m_vsp.setMarginTop(1200);
    m_vsp.setMarginBottom(1000);
    m_vsp.setFontName(m_parts.resetFont);
    m_vsp.setFontSize(10);
}

// Any non-zero value runs exec and blocks until the dialog closes; 0 also raises and activates, so
// a window that is already open comes to the front.
void PreviewWindow::Show(int modal)
{
    if (modal) {
        exec();
    } else {
        show();
        raise();
        activateWindow();
    }
}

// Errors are logged, not shown, and the reset stops at the step that threw.
void PreviewWindow::ResetPage(std::optional<int> pvFGCols)
{
    try {
        m_vsp.setPreview(true);
        m_view->setPage(1);
        applyPageDefaults();
        m_vsp.setFontBold(false);
        m_view->setZoom(80);
        m_view->setZoomMode(3);
        m_vsp.setTextAlign(6);
        // Windows without a mirror grid stop here, leaving fgList and the save buttons untouched.
        if (!m_parts.mirror)
            return;
        m_fgList.setClipSeparators(m_vsp.tableSeparators());
        // No count means 100 columns with the save buttons hidden; ResetPage(15) gives 15 columns
        // and visible buttons; a negative count throws and is logged.
        const int cols = pvFGCols ? *pvFGCols : 100;
        if (cols < 0)
            throw AppError(errInvalidCall, QStringLiteral("Invalid column count %1").arg(cols));
        m_fgList.setCols(cols);
        if (m_cmdSaveDoc) {
            m_cmdSaveDoc->setVisible(pvFGCols.has_value());
            m_cmdSaveXLS->setVisible(pvFGCols.has_value());
        }
        m_fgList.setRows(0);
    } catch (const std::exception &e) {
        LogError(m_parts.name + QStringLiteral("_ResetPage"), e);
    }
}

// Separators are copied each call because a builder may change them on vsp after ResetPage. When
// the row separator is ';', the line "a|b;" goes in as "a|b". The result is always an empty
// QVariant.
QVariant PreviewWindow::AddFGLine(const QString &pvLine)
{
    try {
        m_fgList.setClipSeparators(m_vsp.tableSeparators());
        QString line = pvLine;
        if (!line.isEmpty() && line.back() == m_vsp.rowSeparator())
            line.chop(1);
        m_fgList.addItem(line);
    } catch (const std::exception &e) {
        ShowError(m_parts.name + QStringLiteral("_AddFGLine"), e);
    }
    return QVariant();
}

// Only the exact string "Landscape" chooses landscape; a missing or any other value gives
// portrait. With txtMargins set, the margins widen and the font is left as it is; without it, the
// font is replaced.
void PreviewWindow::PrintTXT(const QString &pTxtCtrl, const QVariant &pvPaperType)
{
    try {
        const bool landscape = pvPaperType.isValid() && pvPaperType.toString() == QStringLiteral("Landscape");
        m_vsp.setOrientation(landscape ? PageOrientation::Landscape : PageOrientation::Portrait);
        if (m_parts.txtZoom > 0)
            m_view->setZoom(m_parts.txtZoom);
        if (m_parts.txtMargins) {
            m_vsp.setMarginLeft(1200);
            m_vsp.setMarginRight(1200);
        } else {
            m_vsp.setFontName(QStringLiteral("標楷體"));
        }
        m_vsp.setFontSize(m_parts.txtFontSize);
        m_vsp.startDoc();
        m_vsp.text(pTxtCtrl);
        m_vsp.endDoc();
        Show(0);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("PrintTXT"), e);
    }
}

// Uses the same orientation rule as PrintTXT. A file the control cannot lay out throws with its
// last error, and the window is then not shown.
void PreviewWindow::PrintFile(const QVariant &pvFileName, const QVariant &pvPaperType)
{
    try {
        const bool landscape = pvPaperType.isValid() && pvPaperType.toString() == QStringLiteral("Landscape");
        m_vsp.setOrientation(landscape ? PageOrientation::Landscape : PageOrientation::Portrait);
        m_vsp.setFontName(QStringLiteral("標楷體"));
        m_vsp.setFontSize(10);
        if (!m_vsp.printTextFile(pvFileName.toString()))
            throw AppError(errFileNotFound, m_vsp.lastError());
        Show(0);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("PrintFile"), e);
    }
}

// An exception from the catalog is shown and counts as not installed.
bool PreviewWindow::IsPrinterInstalled(const QVariant &pvPrinter)
{
    try {
        return PrinterCatalog::contains(pvPrinter.toString());
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("IsPrinterInstalled"), e);
    }
    return false;
}

// ---- paging, zoom, printing ---------------------------------------------------------------

void PreviewWindow::cmdFirst_Click() { m_view->setPage(1); }

// Stops at page 1, as cmdNext_Click stops at pageCount.
void PreviewWindow::cmdPrevious_Click()
{
    if (m_view->page() == 1)
        return;
    m_view->setPage(m_view->page() - 1);
}

void PreviewWindow::cmdNext_Click()
{
    if (m_view->page() == m_vsp.pageCount())
        return;
    m_view->setPage(m_view->page() + 1);
}

void PreviewWindow::cmdLast_Click() { m_view->setPage(m_vsp.pageCount()); }

// Returns true when ok is true. Otherwise it reports the control's last error through ShowErrorRet
// when ret is set, or ShowError when it is not, and returns false.
bool PreviewWindow::reportPrintFailure(const QString &proc, bool ok, bool ret)
{
    if (ok)
        return true;
    const Failure f{errPrinter, m_vsp.lastError()};
    if (ret)
        ShowErrorRet(proc, f);
    else
        ShowError(proc, f);
    return false;
}

// The print button is disabled and a wait cursor shown while print() runs, so it cannot be pressed
// twice; both are restored before any error appears.
void PreviewWindow::cmdPrint_Click()
{
    if (m_cmdPrint)
        m_cmdPrint->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = m_vsp.print();
    QApplication::restoreOverrideCursor();
    if (m_cmdPrint)
        m_cmdPrint->setEnabled(true);
    reportPrintFailure(QStringLiteral("cmdPrint_Click"), ok, true);
}

void PreviewWindow::cmdPrintPage_Click()
{
    const int page = m_view->page();
    // Prints only the page on display, as the range page to page.
    reportPrintFailure(QStringLiteral("cmdPrintPage_Click"), m_vsp.print(page, page), false);
}

void PreviewWindow::cmdSetupPrinter_Click()
{
    if (m_vsp.pageCount() == 0)
        return;
    if (m_vsp.printWithDialog(this))
        return;
    // A cancelled dialog leaves no error behind; a failed print does.
    if (!m_vsp.lastError().isEmpty())
        reportPrintFailure(QStringLiteral("cmdSetupPrinter_Click"), false, false);
}

void PreviewWindow::cmdSetupPage_Click()
{
    m_vsp.pageSetupDialog(this);
}

// Any non-zero zoom mode goes to 0, and 0 goes to 3.
void PreviewWindow::vsFrame_Click() { m_view->setZoomMode(m_view->zoomMode() != 0 ? 0 : 3); }

void PreviewWindow::cmdExit_Click() { hide(); }

// Hides first, then QDialog::reject ends an exec() loop started by Show(1).
void PreviewWindow::reject() { cmdExit_Click(); QDialog::reject(); }

// Each page gets its own overlay in which stampPage draws with the page number and total, e.g.
// page 2 of 5. endOverlay runs on the error path as well, and the first failure is shown under
// endDocName.
void PreviewWindow::vsp_EndDoc()
{
    const int count = m_vsp.pageCount();
    for (int n = 1; n <= count; ++n) {
        try {
            m_vsp.startOverlay(n);
            stampPage(n, count);
            m_vsp.endOverlay();
        } catch (const std::exception &e) {
            m_vsp.endOverlay();
            ShowError(m_parts.endDocName, e);
            break; // the pages after it stay unstamped
        }
    }
    // Re-selects the current page so the view shows the stamped pages.
    m_view->setPage(m_view->page());
}

// ---- exports ---------------------------------------------------------------------------

QString PreviewWindow::defaultFileName() const
{
    // File name offered in the save dialog: the report title, or the program name plus a fixed
    // suffix when the title is empty.
    return fvHeader.isEmpty() ? ProgramInfo::name() + QStringLiteral("報表輸出") : fvHeader;
}

// Also leaves the message in gADO.gvMsg.
void PreviewWindow::showOpenFailure(const QString &path)
{
    gADO.gvMsg = QStringLiteral("無法開啟輸出檔:") + path;
    frmSure::instance().SHOWMSG(gADO.gvMsg, QString(), QStringLiteral("N"));
}

// A cancelled dialog writes nothing. On failure, AppError's third argument is true only when
// saveCsv reports TextRefused. The current folder is reset only for windows with restoreFolder.
void PreviewWindow::cmdSaveDoc_Click()
{
    const QString proc = m_parts.name + QStringLiteral("_cmdSaveDoc_Click");
    try {
        const QString path = Prompt::saveFileName(QString(), defaultFileName(),
                                                  QStringLiteral("csv檔案 (*.csv);;所有檔案 (*)"));
        if (path.isEmpty())
            return; // cancelled
        QString error;
        ReportExport::SaveFailure why = ReportExport::SaveFailure::None;
        if (!ReportExport::saveCsv(m_fgList, path, &error, &why))
            throw AppError(errFileIO, error, why == ReportExport::SaveFailure::TextRefused);
        if (m_parts.restoreFolder)
            QDir::setCurrent(ProgramInfo::folder());
    } catch (const std::exception &e) {
        ShowError(proc, e);
    }
}

// With Report.xlsx in the program folder, the template is copied to path plus ".~tmp", rows are
// appended to the copy, and the copy is renamed over path, so a failure leaves an existing file at
// path as it was. Without a template, Save2XLS writes a new workbook. The folder is reset unless
// the handler returned early or threw.
void PreviewWindow::cmdSaveXLS_Click()
{
    const QString proc = m_parts.name + QStringLiteral("_cmdSaveXLS_Click");
    try {
        const QString path = Prompt::saveFileName(QString(), defaultFileName(),
                                                  QStringLiteral("xlsx檔案 (*.xlsx);;所有檔案 (*)"));
        if (path.isEmpty())
            return;
        const QString templ = ProgramInfo::folder() + QStringLiteral("/Report.xlsx");
        if (QFileInfo::exists(templ)) {
            // The template itself is never written: its rows go to a copy only.
            if (QFileInfo(path).absoluteFilePath() == QFileInfo(templ).absoluteFilePath() ||
                QFileInfo(path).canonicalFilePath() == QFileInfo(templ).canonicalFilePath()) {
                showOpenFailure(path);
                return;
            }
            const QString tmp = path + QStringLiteral(".~tmp");
            // A leftover temporary is removed first, because QFile::copy fails when the target
            // exists.
            QFile::remove(tmp);
            if (!QFile::copy(templ, tmp))
                throw AppError(errFileIO, QStringLiteral("無法開啟輸出檔:") + path);
            // saveWorkbook has already reported the failure; only the copy is removed.
            if (!saveWorkbook(&ReportExport::appendToWorkbook, m_fgList, tmp, path, "Save2SampleXLS")) {
                QFile::remove(tmp);
            } else if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(path).constData()) != 0) {
                QFile::remove(tmp);
                throw AppError(errFileIO, QStringLiteral("無法開啟輸出檔:") + path);
            }
        } else {
            Save2XLS(m_fgList, path);
        }
        QDir::setCurrent(ProgramInfo::folder());
    } catch (const std::exception &e) {
        ShowError(proc, e);
    }
}

// processEvents lets the window repaint before a possibly long write. CannotOpen shows the plain
// message with shownPath, the user's chosen name rather than the temporary; other failures go to
// ShowError with errFileIO.
bool PreviewWindow::saveWorkbook(WorkbookSave save, FlexGrid &pFG, const QString &psFileName,
                                 const QString &shownPath, const char *procName)
{
    const QString proc = m_parts.name + QLatin1Char('_') + QLatin1String(procName);
    try {
        QApplication::processEvents();
        QString error;
        ReportExport::SaveFailure why = ReportExport::SaveFailure::None;
        if (save(pFG, psFileName, &error, &why))
            return true;
        if (why == ReportExport::SaveFailure::CannotOpen)
            showOpenFailure(shownPath);
        else
            ShowError(proc, Failure{errFileIO, error});
    } catch (const std::exception &e) {
        ShowError(proc, e);
    }
    return false;
}

QVariant PreviewWindow::Save2XLS(FlexGrid &pFG, const QString &psFileName)
{
    saveWorkbook(&ReportExport::saveNewWorkbook, pFG, psFileName, psFileName, "Save2XLS");
    return QVariant();
}

// Appends to an existing workbook at psFileName in place, whereas Save2XLS writes a new one.
QVariant PreviewWindow::Save2SampleXLS(FlexGrid &pFG, const QString &psFileName)
{
    saveWorkbook(&ReportExport::appendToWorkbook, pFG, psFileName, psFileName, "Save2SampleXLS");
    return QVariant();
}

// Writes without a dialog. A missing folder or an empty name (no argument and an empty fvHeader)
// returns silently; folder "out" and name "R1" give "out" plus separator plus "R1.CSV".
QVariant PreviewWindow::SaveCSV(const QVariant &pvPath, const QVariant &pvFileName)
{
    try {
        const QString folder = pvPath.toString();
        if (!DirExists(folder))
            return QVariant();
        const QString name = pvFileName.isValid() ? pvFileName.toString() : fvHeader;
        if (name.isEmpty())
            return QVariant();
        QString error;
        ReportExport::SaveFailure why = ReportExport::SaveFailure::None;
        if (!ReportExport::saveCsv(m_fgList, AddPathSep(folder) + name + QStringLiteral(".CSV"), &error, &why))
            throw AppError(errFileIO, error, why == ReportExport::SaveFailure::TextRefused);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("SaveCSV"), e);
    }
    return QVariant();
}

} // namespace qv

#pragma once
// The A4 report preview: stamps the company name, the report title, the print
// time, the program id, the page number and the logo on every page.

#include "preview/PreviewWindow.h"

namespace qv {

class frmPrint : public PreviewWindow {
    Q_OBJECT
public:
    explicit frmPrint(QWidget *parent = nullptr);
    // The shared default instance: created on first use and kept, so a report
    // drawn on it again resets and redraws the same window.
    static frmPrint &instance();

    // Warns when the current printer is one of the receipt printers.
    void CheckSysPrinter();

    // The logo drawn on every page and its size in twips.
    const QImage &imgLogo() const { return m_logo; }
    QSize logoSizeTwips() const { return m_logoSize; }

protected:
    void stampPage(int page, int pageCount) override;

private:
    void Form_Load();
    QSize m_logoSize;
};

// The page frame of the report previews, drawn over page n of m: company name,
// title, print time, program id, company name and "頁次:n/m".
void stampReportFrame(PrintDoc &doc, int n, int m, const QString &header, const QString &progId);

// A 32 × 32 picture used when no logo file is loaded.
QImage builtInLogo();

} // namespace qv

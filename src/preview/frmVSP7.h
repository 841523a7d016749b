#pragma once
// The text preview: only the print control, a short page header and the page
// number; prints the text of a text box or a text file.

#include "preview/PreviewWindow.h"

namespace qv {

class frmVSP7 : public PreviewWindow {
    Q_OBJECT
public:
    explicit frmVSP7(QWidget *parent = nullptr);

protected:
    void stampPage(int page, int pageCount) override;
};

} // namespace qv

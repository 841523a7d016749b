#pragma once
// The blank report preview: no page header, footer or logo; the builder draws
// every heading itself. Mirrors rows with "|" between cells after ResetPage.

#include "preview/PreviewWindow.h"

namespace qv {

class frmVSPBlank : public PreviewWindow {
    Q_OBJECT
public:
    explicit frmVSPBlank(QWidget *parent = nullptr);
    // The shared default instance some reports draw on (kept between reports).
    static frmVSPBlank &instance();
};

} // namespace qv

#pragma once
// The form preview: the page frame of the report preview without the logo, no
// mirror grid and no export.

#include "preview/PreviewWindow.h"

namespace qv {

class fm0301Blank : public PreviewWindow {
    Q_OBJECT
public:
    explicit fm0301Blank(QWidget *parent = nullptr);

protected:
    void stampPage(int page, int pageCount) override;
};

} // namespace qv

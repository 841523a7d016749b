#include "fmQV71SQ.h"

#include "core/basBase.h"

#include <QLabel>

namespace qv {

fmQV71SQ::fmQV71SQ(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("fmQV71SQ"));
    setWindowTitle(QStringLiteral("fmQVSQ"));
    auto *header = new QLabel(QStringLiteral("QVSQ"), this);
    header->setObjectName(QStringLiteral("lblHeader"));
    setCentralWidget(header);
    resize(1024, 700);
}

} // namespace qv

/*
 * Builds the status panel widget: a caption label above a thin progress bar with no text. It
 * passes each StatusPanel call straight to one of those two child widgets.
 */
#include "StatusPanel.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace qv {

ElasticPanel::ElasticPanel(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 2, 4, 2);
    lay->setSpacing(1);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("caption"));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("flood"));
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    m_bar->setMaximumHeight(6);
    lay->addWidget(m_label);
    lay->addWidget(m_bar);
}

QString ElasticPanel::caption() const { return m_label->text(); }
void ElasticPanel::setCaption(const QString &text) { m_label->setText(text); }
int ElasticPanel::floodPercent() const { return m_bar->value(); }
// Out-of-range values are clamped to the bar's 0–100 range: 150 shows as 100, and -5 as 0.
void ElasticPanel::setFloodPercent(int percent) { m_bar->setValue(std::clamp(percent, 0, 100)); }

} // namespace qv

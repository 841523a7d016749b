#pragma once
// A window's status panel: a caption over a progress bar ("flood"). Status
// messages go to one; tests hand in their own implementation.

#include <QFrame>
#include <QString>

class QLabel;
class QProgressBar;

namespace qv {

class StatusPanel {
public:
    virtual ~StatusPanel() = default;
    virtual QString caption() const = 0;
    virtual void setCaption(const QString &text) = 0;
    virtual int floodPercent() const = 0;
    virtual void setFloodPercent(int percent) = 0;
};

// The panel as a widget: the caption label with a thin bar below it.
class ElasticPanel : public QFrame, public StatusPanel {
    Q_OBJECT
public:
    explicit ElasticPanel(QWidget *parent = nullptr);
    QString caption() const override;
    void setCaption(const QString &text) override;
    int floodPercent() const override;
    void setFloodPercent(int percent) override;

private:
    QLabel *m_label;
    QProgressBar *m_bar;
};

} // namespace qv

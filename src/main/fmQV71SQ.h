#pragma once
#include <QMainWindow>

namespace qv {

// The main window: store list, store link and the fourteen pages.
class fmQV71SQ : public QMainWindow {
    Q_OBJECT
public:
    explicit fmQV71SQ(QWidget *parent = nullptr);
};

} // namespace qv

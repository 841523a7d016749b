#pragma once
// Menu selection: one menu item, one menu type, or any number of menu items,
// from MENUTYPE and MENUITEM on the shared connection. Items are shown as a
// tree under their types.

#include <QDialog>
#include <QString>

class QPushButton;

namespace qv {

class ElasticPanel;
class FlexGrid;
class FlexGridView;

class fmMenuDisp : public QDialog {
    Q_OBJECT
public:
    static fmMenuDisp &instance();
    explicit fmMenuDisp(QWidget *parent = nullptr);

    // True when an item was picked (a click, or OK on an item row): TypeNo, ItemNo,
    // ItemName, KPtype, Remark, ItemCode and ImgFile hold it.
    bool SelectOneItem();
    // True when a type was picked (a click, or OK on a type row); the window is unloaded.
    bool SelectType(QString &pvTypeNo, QString &pvTypeName);
    // Items are marked by clicks (or all by 全選); true when the window was left by
    // OK or 全選 with at least one item marked. The marks stay on the rows.
    bool SelectItem();

    FlexGrid &fgList();
    // A click on the current row, as the mode in tag() decides.
    void fgList_Click();
    QString tag() const { return m_tag; }
    // The item rows marked now.
    QList<int> markedRows() const;

    QString TypeNo, ItemNo, ItemName, KPtype, ImgFile, ItemCode, Remark;

    static QString headerFormat() { return QStringLiteral("No|Menu類別|品項名稱|"); }

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void ensureLoaded();
    void Form_Load();
    void unload();
    void ItemDisp();
    // Shows the item tree in mode tag; true when left with a pick.
    bool showItems(const QString &tag, bool withAll);
    void takeItemRow(int r);
    bool isTypeNode(int r) const;
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdAll_Click();

    FlexGridView *m_fgList;
    QPushButton *m_cmdAll, *m_cmdOK, *m_cmdCancel;
    ElasticPanel *m_elaMsg;
    QWidget *m_elaPage, *m_elaSBar, *m_tabPage;
    QString m_tag;
    QString m_pickFlag;
    QString m_pickedTypeNo, m_pickedTypeName;
    bool m_confirmed = false;
    bool m_loaded = false;
};

} // namespace qv

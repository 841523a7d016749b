// The invoice window at its opening size: every tab caption, label, box, grid
// column and button shows whole on every page, nothing overlaps, and a label
// stands beside its box; the buttons the README names are where it says. With
// QV_INVOICE_SCREENSHOT_OUT set (scripts/screenshot.sh) the picture of the
// opening page is written there.

#include "InvoiceFixture.h"

#include "core/Globals.h"
#include "core/basBaseSql.h"
#include "platform/FlexGrid.h"
#include "platform/FlexGridView.h"
#include "platform/StatusPanel.h"

#include <QAbstractButton>
#include <QFile>
#include <QRegularExpression>
#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// A control the operator reads or uses; what lies inside one is its own business.
bool isControl(const QWidget *w)
{
    return qobject_cast<const QLabel *>(w) || qobject_cast<const QAbstractButton *>(w) ||
           qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w) ||
           qobject_cast<const FlexGridView *>(w) || qobject_cast<const ElasticPanel *>(w);
}

bool insideControl(const QWidget *w, const QWidget *top)
{
    for (const QWidget *p = w->parentWidget(); p && p != top; p = p->parentWidget())
        if (isControl(p) || qobject_cast<const QTabBar *>(p))
            return true;
    return false;
}

QString nameOf(const QWidget *w)
{
    QString text;
    if (auto *l = qobject_cast<const QLabel *>(w))
        text = l->text();
    else if (auto *b = qobject_cast<const QAbstractButton *>(w))
        text = b->text();
    return w->metaObject()->className() + QStringLiteral(" ") + w->objectName() + QStringLiteral(" \"") + text + u'"';
}

// The controls shown now: on the page in front, in the header and the status bar.
QList<QWidget *> shownControls(QWidget *top)
{
    QList<QWidget *> out;
    for (QWidget *w : top->findChildren<QWidget *>()) {
        if (!w->isVisible() || !isControl(w) || insideControl(w, top))
            continue;
        out << w;
    }
    return out;
}

QFont cjkFont(int points)
{
    const QStringList families = QFontDatabase::families();
    for (const char *f : {"Noto Sans CJK TC", "AR PL UMing TW"}) {
        if (families.contains(QString::fromLatin1(f))) {
            QFont font(QString::fromLatin1(f));
            font.setPointSize(points);
            return font;
        }
    }
    QFont font = QApplication::font();
    font.setPointSize(points);
    return font;
}

class InvoiceWindowLayout : public qvtest::InvoiceTest {
protected:
    void TearDown() override
    {
        QApplication::setFont(QFont());
        qvtest::InvoiceTest::TearDown();
    }
    // Every shop option that adds a control is on, and the test jobs hold rows.
    fmQV0214 &openFullWindow()
    {
        gShop.gvInvEPage = "Y";
        gShop.gvCardTypeSum = "Y";
        gShop.gsPOSID = "WS01";
        SetParamValue("ShiftReportByPOSID", "Y");
        dir->writeBig5("prog/InvELogTest.txt", "2026/11/23,2026/11/29,InvETest01.txt\r\n"
                                               "2026/11/10,2026/11/16,InvETest02.txt\r\n");
        fmQV0214 &f = fmQV0214::instance();
        f.show();
        QApplication::processEvents();
        return f;
    }

    // The checks on the page in front.
    void expectWhole(fmQV0214 &f, const QString &page)
    {
        SCOPED_TRACE(page.toStdString());
        const QList<QWidget *> controls = shownControls(&f);
        for (QWidget *w : controls) {
            SCOPED_TRACE(nameOf(w).toStdString());
            const QWidget *parent = w->parentWidget();
            EXPECT_TRUE(parent->rect().contains(w->geometry())) << "outside its parent";
            // Texts need their whole width; boxes, lists and grids at least their smallest.
            const bool text = qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w);
            const QSize need = text ? w->sizeHint() : w->minimumSizeHint();
            EXPECT_GE(w->width(), need.width()) << "cut";
            EXPECT_GE(w->height(), w->minimumSizeHint().height()) << "cut";
        }
        for (int i = 0; i < controls.size(); ++i)
            for (int j = i + 1; j < controls.size(); ++j) {
                const QWidget *a = controls[i], *b = controls[j];
                if (a->parentWidget() != b->parentWidget())
                    continue;
                EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                    << nameOf(a).toStdString() << " overlaps " << nameOf(b).toStdString();
            }
        // A label of a box stands on the box's line, just before it.
        static const QList<QPair<QString, QString>> labelled = {
            {"營業日期:", "txtOpDate"}, {"選擇月份:", "cboMonth"},  {"統計日期:", "txtDateB"},
            {"-至-", "txtDateE"},       {"工作站POSID:", "txtPOSID"}, {"統計發票號碼:", "txtInvNoB"},
            {"-至-", "txtInvNoE"}};
        for (const auto &[caption, boxName] : labelled) {
            QWidget *box = f.findChild<QWidget *>(boxName);
            ASSERT_NE(box, nullptr) << boxName.toStdString();
            if (!box->isVisible())
                continue;
            SCOPED_TRACE((caption + u' ' + boxName).toStdString());
            const QLabel *label = nullptr;
            for (QWidget *w : controls)
                if (auto *l = qobject_cast<QLabel *>(w); l && l->text() == caption && l->parentWidget() == box->parentWidget())
                    label = l;
            ASSERT_NE(label, nullptr);
            const QRect l = label->geometry(), b = box->geometry();
            EXPECT_LE(std::abs(l.center().y() - b.center().y()), 2) << "not on the box's line";
            EXPECT_LE(l.right(), b.left());
            EXPECT_LE(b.left() - l.right(), 24) << "far from its box";
        }
        for (FlexGridView *g : f.findChildren<FlexGridView *>()) {
            if (!g->isVisible())
                continue;
            SCOPED_TRACE(g->objectName().toStdString());
            const FlexGrid &grid = g->grid();
            const QFontMetrics fm(g->font());
            int total = 0;
            for (int c = 0; c < grid.cols(); ++c) {
                int widest = 0;
                for (int r = 0; r < grid.rows(); ++r)
                    widest = std::max(widest, fm.horizontalAdvance(grid.textMatrix(r, c)));
                EXPECT_GE(g->columnWidth(c), widest + 8) << "column " << c << " cut";
                total += g->columnWidth(c);
            }
            EXPECT_LE(total, g->viewport()->width()) << "columns wider than the grid";
            EXPECT_EQ(g->horizontalScrollBar()->maximum(), 0) << "the grid scrolls sideways";
        }
    }
};

} // namespace

TEST_P(InvoiceWindowLayout, EveryPageShowsWholeAtTheOpeningSize)
{
    // The application's own font and a larger CJK face, as an operator's desktop may have.
    for (const QFont &font : {QApplication::font(), cjkFont(12)}) {
        SCOPED_TRACE(font.toString().toStdString());
        QApplication::setFont(font);
        fmQV0214 &f = openFullWindow();
        QTabWidget *tabs = f.tabPage;
        QTabBar *bar = tabs->tabBar();
        ASSERT_EQ(tabs->count(), 5);
        EXPECT_EQ(tabs->currentIndex(), 1);
        int captions = 0;
        for (int i = 0; i < tabs->count(); ++i) {
            ASSERT_TRUE(tabs->isTabVisible(i));
            EXPECT_GE(bar->tabRect(i).width(), bar->fontMetrics().horizontalAdvance(bar->tabText(i))) << i;
            captions += bar->tabRect(i).width();
        }
        EXPECT_LE(captions, bar->width()) << "the tabs need scroll arrows";
        for (QToolButton *arrow : bar->findChildren<QToolButton *>())
            EXPECT_FALSE(arrow->isVisible()) << "a scroll arrow shows";
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QApplication::processEvents();
            expectWhole(f, tabs->tabText(i));
        }
        fmQV0214::dropInstance();
    }
}

TEST_P(InvoiceWindowLayout, PictureOfTheOpeningPage)
{
    QApplication::setFont(cjkFont(10));
    fmQV0214 &f = openFullWindow();
    const QImage img = f.grab().toImage();
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), f.size() * img.devicePixelRatio());
    QTemporaryDir tmp;
    const QString out = qEnvironmentVariableIsSet("QV_INVOICE_SCREENSHOT_OUT")
                            ? qEnvironmentVariable("QV_INVOICE_SCREENSHOT_OUT")
                            : tmp.filePath("invoicewindow.png");
    ASSERT_TRUE(img.save(out, "PNG")) << out.toStdString();
    EXPECT_EQ(QImage(out).size(), img.size());
}

// Tab walks every page as its rows read: no control it reaches later stands
// left of an earlier one on the same row or above it in the same column, and
// it reaches every control of the page once.
TEST_P(InvoiceWindowLayout, TabFollowsEachPagesRows)
{
    fmQV0214 &f = openFullWindow();
    QTabWidget *tabs = f.tabPage;
    // a before b on the screen: on one row and left of it, or in one column and above it.
    const auto before = [](const QRect &a, const QRect &b) {
        const bool oneRow = a.top() <= b.bottom() && b.top() <= a.bottom();
        const bool oneColumn = a.left() <= b.right() && b.left() <= a.right();
        return (oneRow && a.right() < b.left()) || (oneColumn && a.bottom() < b.top());
    };
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QApplication::processEvents();
        QWidget *page = tabs->widget(i);
        SCOPED_TRACE(tabs->tabText(i).toStdString());
        QSet<QWidget *> reachable;
        for (QWidget *w : page->findChildren<QWidget *>())
            if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !insideControl(w, page))
                reachable.insert(w);
        ASSERT_FALSE(reachable.isEmpty());

        // From the page's tab, Tab by Tab until the focus leaves the page.
        tabs->tabBar()->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(f.focusWidget(), tabs->tabBar());
        QList<QWidget *> walk;
        for (int k = 0; k <= reachable.size(); ++k) {
            QTest::keyClick(&f, Qt::Key_Tab);
            QWidget *at = f.focusWidget();
            if (!at || !page->isAncestorOf(at))
                break;
            walk << at;
        }
        QStringList names;
        QList<QRect> rects;
        for (QWidget *w : walk) {
            names << w->objectName();
            rects << QRect(w->mapTo(page, QPoint(0, 0)), w->size());
        }
        SCOPED_TRACE(names.join(u' ').toStdString());
        EXPECT_EQ(walk.size(), reachable.size()) << "a control reached twice or never";
        EXPECT_EQ(QSet<QWidget *>(walk.begin(), walk.end()), reachable);
        for (int a = 0; a < walk.size(); ++a)
            for (int b = a + 1; b < walk.size(); ++b)
                EXPECT_FALSE(before(rects[b], rects[a]))
                    << names[b].toStdString() << " comes after " << names[a].toStdString();
    }
}

// Every button the README's invoice-window section names by page ("- 月稅額檢查表 (page
// 月份明細表): …") is on that page with that caption, the shop options set as in the demo.
TEST_P(InvoiceWindowLayout, ReadmeButtonsAreOnTheirPages)
{
    QFile readme(QStringLiteral(QV_SOURCE_DIR "/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    const qsizetype from = text.indexOf(QStringLiteral("\n## The invoice window"));
    ASSERT_GE(from, 0);
    const QString section = text.mid(from, text.indexOf(QStringLiteral("\n## "), from + 1) - from);

    gShop.gvInvEPage = "Y";
    gShop.gvInvEOption = "Y";
    gShop.gvCardTypeSum = "Y";
    fmQV0214 &f = fmQV0214::instance();
    QHash<QString, QStringList> captionsOn; // page caption -> its buttons' captions
    for (int i = 0; i < f.tabPage->count(); ++i)
        for (QAbstractButton *b : f.tabPage->widget(i)->findChildren<QAbstractButton *>())
            captionsOn[f.tabPage->tabText(i)] << b->text().simplified();

    static const QRegularExpression item(QStringLiteral("^- (.+?) \\(page ([^,)]+)"),
                                         QRegularExpression::MultilineOption);
    int named = 0;
    for (auto m = item.globalMatch(section); m.hasNext();) {
        const auto hit = m.next();
        const QString page = hit.captured(2).trimmed();
        ASSERT_TRUE(captionsOn.contains(page)) << page.toStdString();
        for (const QString &caption : hit.captured(1).split(QStringLiteral(" and "))) {
            EXPECT_TRUE(captionsOn[page].contains(caption.simplified()))
                << caption.toStdString() << " is not on page " << page.toStdString();
            ++named;
        }
    }
    EXPECT_GE(named, 20);
}

INSTANTIATE_TEST_SUITE_P(SQLite, InvoiceWindowLayout, ::testing::Values(qvtest::Backend::SQLite),
                         qvtest::backendParamName);

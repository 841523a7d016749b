// The seat map's table buttons drawn offscreen with the demo store's tables in
// every state: each keeps its fixed size, and its picture and every line of
// its caption lie whole inside the button's contents, measured with the
// button's own font, at the application's font and at a CJK face.
#include "OneStoreFixture.h"

#include "main/SeatMapPage.h"
#include "main/TableButton.h"

#include <QFontDatabase>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTest>

#include <cmath>

using namespace qv;

namespace {

using qvtest::sourceText;

// The demo store with a table of every state: A08 holds two open orders,
// 包廂4 three, and A11 is booked for the evening as in the second demo store.
QString demoStoreInEveryState()
{
    return sourceText("db/schema_sqlite.sql") + sourceText("db/seed_base.sql") + sourceText("db/demo_S01.sql") +
           QStringLiteral("UPDATE TBLINFO SET SeqCount = 2 WHERE TblName = 'A08';"
                          "UPDATE TBLINFO SET SeqCount = 3 WHERE TblName = '包廂4';"
                          "UPDATE TBLINFO SET SeqCount = -1, Remark = '訂位 18:30' WHERE TblName = 'A11';");
}

QStringList words(const QString &text) { return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts); }

// The style's contents rectangle of a push button, as the style would lay out its label.
QRect contentsOf(const QPushButton *b)
{
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    opt.icon = b->icon();
    opt.iconSize = b->iconSize();
    return b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
}

class SeatMapCaptions : public qvtest::OneStoreTest, public ::testing::WithParamInterface<const char *> {
protected:
    void SetUp() override
    {
        qvtest::OneStoreTest::SetUp();
        const QString family = QString::fromLatin1(GetParam());
        if (family.isEmpty())
            return;
        if (!QFontDatabase::families().contains(family))
            GTEST_SKIP() << "font not installed: " << GetParam();
        QFont f(family);
        f.setPointSize(10);
        QApplication::setFont(f);
    }
    void TearDown() override
    {
        QApplication::setFont(QFont());
        qvtest::OneStoreTest::TearDown();
    }

    // Every check on one shown table button; its state is recorded in seen.
    void expectWhole(TableButton *b, QSet<int> &seen)
    {
        SCOPED_TRACE((b->objectName() + u' ' + b->text()).toStdString());
        const double tpp = FlexGrid::twipsPerPixel();
        EXPECT_EQ(b->size(), QSize(int(std::lround(1100 / tpp)), int(std::lround(950 / tpp))));
        seen.insert(b->property("TblState").toInt());

        const TableCaption c = b->caption();
        const QRect contents = contentsOf(b);
        ASSERT_TRUE(b->rect().contains(contents));
        EXPECT_TRUE(c.fits);
        EXPECT_EQ(c.font, b->font()) << "drawn with a font other than the button's";
        EXPECT_GE(b->font().pointSizeF(), 8.0) << "too small to read";

        QList<QRect> taken;
        if (b->icon().isNull()) {
            EXPECT_TRUE(c.picture.isEmpty());
        } else {
            // The whole picture at the size the button shows pictures.
            EXPECT_EQ(c.picture.size(), b->iconSize());
            EXPECT_TRUE(contents.contains(c.picture)) << "picture cut";
            taken << c.picture;
            // It is painted where the layout puts it: not the plain back colour there.
            const QImage img = b->grab().toImage();
            const QRect at(c.picture.topLeft() * img.devicePixelRatio(), c.picture.size() * img.devicePixelRatio());
            const QRgb first = img.pixel(at.topLeft());
            bool painted = false;
            for (int y = at.top(); y <= at.bottom() && !painted; ++y)
                for (int x = at.left(); x <= at.right() && !painted; ++x)
                    painted = img.pixel(x, y) != first;
            EXPECT_TRUE(painted) << "no picture drawn";
        }
        const QFontMetrics fm(b->font());
        QStringList drawn;
        for (const TableCaption::Line &line : c.lines) {
            SCOPED_TRACE(line.text.toStdString());
            EXPECT_TRUE(contents.contains(line.rect)) << "line outside the contents";
            EXPECT_LE(fm.horizontalAdvance(line.text), line.rect.width()) << "line cut";
            EXPECT_LE(fm.height(), line.rect.height()) << "line cut";
            for (const QRect &other : taken)
                EXPECT_FALSE(line.rect.intersects(other)) << "lines cover each other";
            taken << line.rect;
            drawn << line.text;
        }
        // Every word of the caption is drawn, in its order; lines break only at blanks.
        EXPECT_EQ(words(drawn.join(u' ')), words(b->text()));
    }
};

} // namespace

TEST_P(SeatMapCaptions, EveryStateShowsItsPictureAndCaptionWhole)
{
    startStore(demoStoreInEveryState(), {"--tag", "S01"});
    ASSERT_TRUE(w->selectPage(fmQV71SQ::PageSeatMap));
    auto *tabs = find<QTabBar>("tabArea");
    ASSERT_EQ(tabs->count(), 3);
    SeatMapPage &map = w->seatMap();
    QSet<int> seen;
    int tables = 0;
    for (int area = 0; area < tabs->count(); ++area) {
        tabs->setCurrentIndex(area);
        SCOPED_TRACE(tabs->tabText(area).toStdString());
        for (TableButton *b : map.cmdTBL)
            if (!b->isHidden()) {
                expectWhole(b, seen);
                ++tables;
            }
    }
    EXPECT_EQ(tables, 18); // twelve in the hall, four rooms, two take-away counters
    EXPECT_EQ(seen, (QSet<int>{0, 1, 2, 3}));

    // The booked table: its note below its name, the time whole.
    tabs->setCurrentIndex(0);
    TableButton *booked = map.cmdTBL[10];
    ASSERT_EQ(booked->text(), QStringLiteral("A11\n訂位 18:30"));
    QStringList lines;
    for (const auto &line : booked->caption().lines)
        lines << line.text;
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("18:30"))) << lines.join(u'|').toStdString();
    EXPECT_EQ(lines.first(), QStringLiteral("A11"));
    EXPECT_TRUE(prompt.messages().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Fonts, SeatMapCaptions, ::testing::Values("", "Noto Sans CJK TC"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return std::string(*info.param ? "CjkFace" : "ApplicationFont");
                         });

// The second demo store's areas on the shown main window: each area tab is seen
// above the tables, and a mouse click where it shows, through whatever widget
// lies there, opens that area's tables.
class SeatMapAreas : public qvtest::OneStoreTest {};

TEST_F(SeatMapAreas, AMouseClickOnEachAreaTabShowsThatAreasTables)
{
    startStore(sourceText("db/schema_sqlite.sql") + sourceText("db/seed_base.sql") + sourceText("db/demo_S02.sql"),
               {"--tag", "S02"});
    w->resize(1180, 720);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    ASSERT_TRUE(w->selectPage(fmQV71SQ::PageSeatMap));
    QApplication::processEvents();
    auto *tabs = find<QTabBar>("tabArea");
    ASSERT_EQ(tabs->count(), 3);
    auto *map = find("picTables");
    SeatMapPage &seat = w->seatMap();
    auto shownTables = [&] {
        QStringList names;
        for (TableButton *b : seat.cmdTBL)
            if (b->isVisibleTo(map))
                names << b->text().section(u'\n', 0, 0);
        return names;
    };
    const struct {
        int tab;
        const char *caption;
        QStringList tables;
    } areas[] = {
        {1, "二樓包廂", {QStringLiteral("包廂1"), QStringLiteral("包廂2"), QStringLiteral("包廂3"), QStringLiteral("包廂4")}},
        {2, "外帶", {QStringLiteral("外帶1"), QStringLiteral("外帶2")}},
        {0, "一樓大廳", {"A01", "A02", "A03", "A04", "A05", "A06", "A07", "A08", "A09", "A10", "A11", "A12"}},
    };
    for (const auto &area : areas) {
        SCOPED_TRACE(area.caption);
        EXPECT_EQ(tabs->tabText(area.tab).trimmed(), QString::fromUtf8(area.caption));
        ASSERT_TRUE(tabs->isVisible());
        const QRect rect = tabs->tabRect(area.tab);
        ASSERT_FALSE(rect.isEmpty()) << "tab " << area.tab << " has no room";
        // Seen above the tables.
        const QRect onWindow(tabs->mapTo(w.get(), rect.topLeft()), rect.size());
        const QRect mapOnWindow(map->mapTo(w.get(), QPoint(0, 0)), map->size());
        EXPECT_LE(onWindow.bottom(), mapOnWindow.top());
        // The click goes to whatever the window shows at the tab's middle.
        const QPoint at = tabs->mapTo(w.get(), rect.center());
        QWidget *target = w->childAt(at);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target, tabs) << "the click lands on " << target->objectName().toStdString();
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(w.get(), at));
        QApplication::processEvents();
        EXPECT_EQ(tabs->currentIndex(), area.tab);
        EXPECT_EQ(shownTables(), area.tables);
    }
    EXPECT_TRUE(prompt.messages().isEmpty());
}

// The layout on its own: a caption too long for the button at its size breaks
// at its blanks first, and only a word that cannot fit makes the font smaller.
TEST(TableCaptionLayout, BreaksAtBlanksBeforeItShrinks)
{
    QFont font(QApplication::font());
    font.setPointSize(11);
    const QRect area(2, 2, 69, 59);
    const QSize picture(16, 16);

    const TableCaption free = layOutTableCaption(area, font, QStringLiteral("A01"), QSize());
    EXPECT_TRUE(free.fits);
    EXPECT_EQ(free.font.pointSizeF(), 11.0);
    EXPECT_TRUE(free.picture.isEmpty());

    const TableCaption booked = layOutTableCaption(area, font, QStringLiteral("A11\n訂位 18:30"), picture);
    ASSERT_TRUE(booked.fits);
    QStringList lines;
    for (const auto &l : booked.lines)
        lines << l.text;
    EXPECT_EQ(lines, (QStringList{"A11", QStringLiteral("訂位"), "18:30"}));

    // One long word: nothing to break at, so the font gets smaller until it fits.
    const TableCaption longWord = layOutTableCaption(area, font, QStringLiteral("A11\nMMMMMMMM"), picture);
    EXPECT_TRUE(longWord.fits);
    EXPECT_LT(longWord.font.pointSizeF(), 11.0);
    for (const auto &l : longWord.lines)
        EXPECT_TRUE(area.contains(l.rect)) << l.text.toStdString();

    // Nothing fits at the smallest size: reported, not hidden.
    const TableCaption impossible = layOutTableCaption(area, font, QString(40, u'M'), picture);
    EXPECT_FALSE(impossible.fits);
    EXPECT_EQ(impossible.font.pointSizeF(), TableButton::kSmallestPoints);
}

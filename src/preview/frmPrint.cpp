#include "preview/frmPrint.h"

#include "core/basBase.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"

#include <QPainter>
#include <QPointer>
#include <QRegularExpression>

#include <functional>

namespace qv {

QImage builtInLogo()
{
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x30, 0x50, 0x90), 2));
    p.setBrush(QColor(0xE8, 0xEE, 0xF8));
    p.drawRoundedRect(QRectF(3, 2, 26, 28), 3, 3);
    p.setPen(QPen(QColor(0x30, 0x50, 0x90), 2));
    for (int y = 9; y <= 23; y += 5)
        p.drawLine(8, y, 24, y);
    return img;
}

frmPrint::frmPrint(QWidget *parent)
    : PreviewWindow(Parts{QStringLiteral("frmPrint"), QStringLiteral("frmPrint_vsp_EndDoc"), true, true,
                          QStringLiteral("#;"), QStringLiteral("標楷體"), 45, 9, true},
                    parent)
{
    setObjectName(QStringLiteral("frmPrint"));
    Form_Load();
}

frmPrint &frmPrint::instance()
{
    static QPointer<frmPrint> window;
    if (!window)
        window = new frmPrint;
    return *window;
}

void frmPrint::Form_Load()
{
    try {
        setWindowTitle(QStringLiteral("報表預覽畫面"));
        m_logo = builtInLogo();
        m_logoSize = QSize(480, 480);
        if (FileExists(gBase.gsLogoFile)) {
            QImage pic(gBase.gsLogoFile);
            if (!pic.isNull()) {
                // The picture keeps its own size: pixels at its resolution (96 dpi when unknown).
                const double dpiX = pic.dotsPerMeterX() > 0 ? pic.dotsPerMeterX() * 0.0254 : 96.0;
                const double dpiY = pic.dotsPerMeterY() > 0 ? pic.dotsPerMeterY() * 0.0254 : 96.0;
                m_logo = pic;
                m_logoSize = QSize(qRound(pic.width() * 1440 / dpiX), qRound(pic.height() * 1440 / dpiY));
            }
        }
        loadDefaults(true);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("frmPrint_Form_Load"), e);
    }
}

void frmPrint::stampPage(int n, int m)
{
    stampReportFrame(m_vsp, n, m, fvHeader, fvProgID);
    m_vsp.drawPicture(m_logo, 800, 500, 800 + m_logoSize.width(), 500 + m_logoSize.height());
}

namespace {

// A company name may take smaller sizes down to this to keep within its room.
constexpr double kLeastNamePoints = 6;
// Room kept on the paper's edge (what printers cannot reach).
constexpr int kPaperEdge = 360;

PrintFont frameFont(double points, bool bold)
{
    PrintFont f;
    f.name = QStringLiteral("標楷體");
    f.size = points;
    f.bold = bold;
    return f;
}

// From one line's top to the next one's, as the engine stacks lines of that font.
int linePitch(const PrintDoc &v, const FontMeasure &m)
{
    return qMax(1, m.height * v.lineSpacing() / 100) + v.extraSpacing();
}

// Distance from the top of a text's first line to the bottom of its last.
int linesHeight(const PrintDoc &v, const FontMeasure &m, qsizetype lines)
{
    return int(qMax<qsizetype>(lines, 1) - 1) * linePitch(v, m) + m.height;
}

// The text in lines of at most width twips, at the first size from points down
// that lets fits(lines, measure) hold; at the least size, the lines that fit,
// the last one ending in "…".
struct FittedText {
    PrintFont font;
    QStringList lines;
};
FittedText fitLines(const PrintDoc &v, const QString &text, PrintFont font, int width,
                   const std::function<bool(const QStringList &, const FontMeasure &)> &fits)
{
    for (;;) {
        const FontMeasure &m = v.metrics().measure(font);
        QStringList lines = wrapText(m, text, width);
        while (lines.size() > 1 && lines.last().trimmed().isEmpty())
            lines.removeLast();
        if (fits(lines, m))
            return {font, lines};
        if (font.size - 0.5 >= kLeastNamePoints) {
            font.size -= 0.5;
            continue;
        }
        const qsizetype all = lines.size();
        while (lines.size() > 1 && !fits(lines, m))
            lines.removeLast();
        if (lines.size() < all) {
            QString &last = lines.last();
            while (!last.isEmpty() && m.width(last + u'…') > width)
                last = chopGrapheme(last); // a whole character at a time
            last += u'…';
        }
        return {font, lines};
    }
}

} // namespace

// The head: the company name above the title, the title (centred, or moved left
// clear of the print time on narrow paper), and the print time at the right
// above the body. A name that needs more lines than one moves the
// title down, as far as the body and the print time leave room; beyond that the
// name takes a smaller size. The foot: the program id at the left, the page at
// the right and the company name centred between them, kept clear of both.
void stampReportFrame(PrintDoc &v, int n, int m, const QString &header, const QString &progId)
{
    const int left = v.marginLeft(), right = v.pageWidth() - v.marginRight(), width = right - left;
    const TextMetrics &metrics = v.metrics();
    const QString printed = QStringLiteral("列印時間: ") + Clock::now().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));

    constexpr int kNameTop = 400, kTitleTop = 700;
    const FontMeasure &titleM = metrics.measure(frameFont(15, true));
    const FontMeasure &timeM = metrics.measure(frameFont(8, true));
    const int timeTop = v.marginTop() - 300;
    const int titleWidth = qRound(titleM.width(header));
    const int timeLeft = right - qRound(timeM.width(printed));
    // Centred, or on narrow paper as far left as keeps it clear of the print time.
    const int centredX = left + (width - titleWidth) / 2;
    const int titleX = centredX + titleWidth <= timeLeft - timeM.height
                           ? centredX
                           : qMax(left, qMin(centredX, timeLeft - timeM.height - titleWidth));
    // The title ends above the body, and above the print time where they still share columns.
    int titleLimit = titleX + titleWidth > timeLeft ? timeTop : v.marginTop();
    titleLimit = qMax(titleLimit, kTitleTop + titleM.height);
    const int oneLineBottom = kNameTop + metrics.measure(frameFont(12, false)).height;
    // The title moves down by what the name's lines take beyond one line.
    const auto titleTopBelow = [&](int nameBottom) { return kTitleTop + qMax(0, nameBottom - oneLineBottom); };
    const FittedText name = fitLines(v, gBase.gsCustName, frameFont(12, false), width,
                                    [&](const QStringList &lines, const FontMeasure &fm) {
                                        const int bottom = kNameTop + linesHeight(v, fm, lines.size());
                                        return titleTopBelow(bottom) + titleM.height <= titleLimit
                                               && bottom <= qMax(timeTop, oneLineBottom);
                                    });
    const FontMeasure &nameM = metrics.measure(name.font);
    const int titleTop = titleTopBelow(kNameTop + linesHeight(v, nameM, name.lines.size()));

    v.setFont(name.font);
    v.setTextAlign(1);
    const int pitch = linePitch(v, nameM);
    for (qsizetype i = 0; i < name.lines.size(); ++i) {
        v.setCurrentY(kNameTop + int(i) * pitch);
        v.text(name.lines[i]);
    }

    v.setFont(frameFont(15, true));
    v.setTextAlign(titleX == centredX ? 7 : 6);
    v.setCurrentX(titleX == centredX ? v.marginLeft() : titleX);
    v.setCurrentY(titleTop);
    v.text(header);

    v.setFontSize(8);
    v.setTextAlign(2);
    v.setCurrentY(timeTop);
    v.text(printed);

    // The foot: the name's lines joined into one text, wrapped within the band
    // between the program id and the page.
    const int footY = v.pageHeight() - v.marginBottom() + 150;
    const QString prog = QStringLiteral("程式編號:") + progId;
    const QString page = QStringLiteral("頁次:%1/%2").arg(n).arg(m);
    QStringList parts;
    for (const QString &part : gBase.gsCustName.split(QRegularExpression(QStringLiteral("[\\r\\n]+"))))
        if (!part.trimmed().isEmpty())
            parts << part;
    const QString footName = parts.join(u' ');
    const int gap = timeM.height;
    const int bandLeft = left + qRound(timeM.width(prog)) + gap;
    const int bandRight = right - qRound(timeM.width(page)) - gap;
    const FittedText foot = fitLines(v, footName, frameFont(8, true), qMax(1, bandRight - bandLeft),
                                    [&](const QStringList &lines, const FontMeasure &fm) {
                                        return footY + linesHeight(v, fm, lines.size()) <= v.pageHeight() - kPaperEdge;
                                    });
    const FontMeasure &footM = metrics.measure(foot.font);
    // Centred on the page where that keeps clear of both, else centred between them.
    auto footX = [&](const QString &line) {
        const int w = qRound(footM.width(line));
        const int centred = left + (width - w) / 2;
        if (centred >= bandLeft && centred + w <= bandRight)
            return centred;
        return bandLeft + qMax(0, (bandRight - bandLeft - w) / 2);
    };

    v.setTextAlign(6);
    v.setCurrentX(v.marginLeft());
    v.setCurrentY(footY);
    v.text(prog);
    v.setFont(foot.font);
    if (!foot.lines.isEmpty()) {
        v.setCurrentX(footX(foot.lines.first()));
        v.text(foot.lines.first());
    }
    v.setFont(frameFont(8, true));
    v.setTextAlign(8);
    v.text(page);
    v.setFont(foot.font);
    v.setTextAlign(6);
    const int footPitch = linePitch(v, footM);
    for (qsizetype i = 1; i < foot.lines.size(); ++i) {
        v.setCurrentY(footY + int(i) * footPitch);
        v.setCurrentX(footX(foot.lines[i]));
        v.text(foot.lines[i]);
    }
}

void frmPrint::CheckSysPrinter()
{
    static const QStringList receiptPrinters = {
        QStringLiteral("CPrinter"), QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3"),
        QStringLiteral("P4"), QStringLiteral("P5"), QStringLiteral("P6"), QStringLiteral("P7"),
        QStringLiteral("PK"), QStringLiteral("PB"), QStringLiteral("PL1"), QStringLiteral("PL2"),
        QStringLiteral("PL3"), QStringLiteral("PL4"), QStringLiteral("PL5"), QStringLiteral("PL6"),
        QStringLiteral("PL7")};
    try {
        const QString device = m_vsp.device();
        if (!receiptPrinters.contains(device, Qt::CaseSensitive))
            return;
        const QString msg = QStringLiteral("系統預設印表機好像設錯了\r\n") + device + QStringLiteral(":不是A4印表機");
        // The confirmation window of the dialogs is not part of this folder; a plain
        // message box with the same text and title carries the warning.
        Prompt::msgBox(msg, vbOKOnly, QStringLiteral("訊息視窗"));
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("CheckSysPrinter"), e);
    }
}

} // namespace qv

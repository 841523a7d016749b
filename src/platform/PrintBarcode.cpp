// Barcode items of PrintDoc: symbols encoded by libzint, kept as bars in a unit
// frame so that any frame size (and any output resolution) draws them.
#include "platform/PrintDoc.h"

#include <zint.h>

#include <memory>

namespace qv {

QString barcodeSymbologyName(BarcodeSymbology symbology)
{
    switch (symbology) {
    case BarcodeSymbology::Code39:
        return QStringLiteral("code39");
    }
    return QStringLiteral("unknown");
}

bool BarcodeBars::code39CanCarry(const QString &data)
{
    for (QChar c : data) {
        const char16_t u = c.unicode();
        const bool ok = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || u == ' ' || u == '-' || u == '.'
                        || u == '$' || u == '/' || u == '+' || u == '%';
        if (!ok)
            return false;
    }
    return true;
}

BarcodeBars BarcodeBars::encode(BarcodeSymbology symbology, const QString &data, QString *error)
{
    BarcodeBars out;
    out.symbology = symbology;
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        out.bars.clear();
        return out;
    };
    // zint would quietly upper-case letters; a symbol must carry exactly the data asked for.
    if (data.isEmpty() || !code39CanCarry(data))
        return fail(QStringLiteral("Code 39 無法表示條碼資料: \"%1\"").arg(data));
    std::unique_ptr<zint_symbol, void (*)(zint_symbol *)> sym(ZBarcode_Create(), ZBarcode_Delete);
    if (!sym)
        return fail(QStringLiteral("條碼產生失敗"));
    sym->symbology = BARCODE_CODE39;
    sym->show_hrt = 0;
    sym->option_2 = 0; // no check character of its own: the data carries what the reader expects
    const QByteArray bytes = data.toLatin1();
    int rc = ZBarcode_Encode(sym.get(), reinterpret_cast<const unsigned char *>(bytes.constData()), int(bytes.size()));
    if (rc < ZINT_ERROR)
        rc = ZBarcode_Buffer_Vector(sym.get(), 0);
    if (rc >= ZINT_ERROR || !sym->vector || sym->vector->width <= 0 || sym->vector->height <= 0)
        return fail(QStringLiteral("Code 39 無法表示條碼資料: \"%1\" (%2)")
                        .arg(data, QString::fromLatin1(sym->errtxt)));
    const double w = sym->vector->width, h = sym->vector->height;
    for (const zint_vector_rect *r = sym->vector->rectangles; r; r = r->next)
        out.bars.emplace_back(r->x / w, r->y / h, r->width / w, r->height / h);
    return out;
}

bool PrintDoc::drawBarcode(BarcodeSymbology symbology, const QString &data, int x1, int y1, int x2, int y2)
{
    m_error.clear();
    auto bars = std::make_shared<BarcodeBars>(BarcodeBars::encode(symbology, data, &m_error));
    if (bars->bars.empty())
        return false;
    ensureOpen();
    PrintItem item;
    item.kind = PrintItem::Kind::Barcode;
    item.style = styleIndex();
    item.x = qMin(x1, x2);
    item.y = qMin(y1, y2);
    item.w = qAbs(x2 - x1);
    item.h = qAbs(y2 - y1);
    item.text = data;
    item.barcode = std::move(bars);
    addItem(std::move(item));
    return true;
}

bool PrintDoc::barcodeParagraph(BarcodeSymbology symbology, const QString &data)
{
    ensureOpen();
    markTableEnd();
    const int em = font().em();
    const int chars = int(data.size()) + (symbology == BarcodeSymbology::Code39 ? 2 : 0);
    if (m_lineHeight > 0)
        lineBreak(); // a symbol starts below text left on the line
    while (!roomFor(em, em)) {
        // moved to the next column or page
    }
    const int x = m_x, y = m_y;
    if (!drawBarcode(symbology, data, x, y, x + em * chars, y + em))
        return false;
    m_lineHeight = em;
    lineBreak();
    return true;
}

} // namespace qv

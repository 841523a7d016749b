/*
 * Walks a bill's item rows once under a WalkPolicy and returns line records plus running sums
 * (item count, tax-free, deduction, deposit, coupon), which a form's emitter then lays out.
 * ItemClassTable::of sorts each row's type code, and walkItems uses that class to pick the skip
 * and rename rules. walkItems adds a Marker record whenever the order changes and a Skipped record
 * for each row left out, and asks WalkLookups for menu prices, remark rows and guest counts.
 * dbWalkLookups builds those look-ups on the database for one bill number and form; freeLines
 * builds the complimentary list from rows on its own.
 */
#include "ItemWalker.h"

#include "BillLoader.h"
#include "BillSql.h"

#include "core/Formats.h"
#include "core/basBaseText.h"
#include "platform/Big5.h"

#include <QHash>

namespace qv {

// The lists are tested in a fixed order, so a code placed in several lists takes the first match:
// set item, then set part, add-on, tax-free.
ItemClass ItemClassTable::of(const QString &t) const
{
    if (setItem.contains(t))
        return ItemClass::SetItem;
    if (setPart.contains(t))
        return ItemClass::SetPart;
    if (addOn.contains(t))
        return ItemClass::AddOn;
    if (taxFree.contains(t))
        return ItemClass::TaxFree;
    return ItemClass::Other;
}

// Each lambda captures checkNo by value, so the look-ups outlive the argument. menuPrice and
// remarkRows are set for every form; orderGuests is unset for Page, reads open orders for Slip4x8
// and the bill's own orders otherwise; pricedRemarkRows is never set here, so walkItems falls back
// to remarkRows.
WalkLookups dbWalkLookups(const QString &checkNo, LookupForm form)
{
    const bool classic = form == LookupForm::Classic;
    WalkLookups l;
    l.menuPrice = [](const QString &name, double typeNo) {
        const QList<DbRow> rows = readRows(billsql::menuPrice(name, typeNo));
        // No matching menu row gives 0, which walkItems treats as no menu price because it only
        // takes a price above 0.
        return rows.isEmpty() ? 0.0 : billNumber(rows.first(), "Remark");
    };
    // The classic form matches the bill, order and name only; the other forms also match the
    // price, so two lines of one name at different prices find different rows.
    l.remarkRows = [checkNo, classic](const QString &orderPID, const QString &name, double price) {
        const QString sql = classic ? billsql::deductRemarksClassic(checkNo, orderPID, name)
                                    : billsql::deductRemarks(checkNo, orderPID, name, price);
        QList<QPair<QString, double>> out;
        for (const DbRow &r : readRows(sql))
            out.append({billText(r, "Remark"), billNumber(r, "Amt")});
        return out;
    };
    if (form == LookupForm::Page)
        return l; // the page bill's marker shows no guests
    if (form == LookupForm::Slip4x8) {
        l.orderGuests = [](const QString &orderPID) {
            const QList<DbRow> rows = readRows(billsql::openOrderGuests(orderPID));
            return rows.isEmpty() ? 0.0 : billNumber(rows.first(), "CustTotal");
        };
        return l;
    }
    l.orderGuests = [checkNo](const QString &orderPID) {
        const QList<DbRow> rows = readRows(billsql::orderGuests(checkNo, orderPID));
        return rows.isEmpty() ? 0.0 : billNumber(rows.first(), "CustTotal");
    };
    return l;
}

namespace {

// A name shorter than two characters can never equal one of the three two-character prefixes, so
// it is never take-away.
bool takeAway(const QString &shortTbl)
{
    const QString two = shortTbl.left(2);
    return two == QStringLiteral("外賣") || two == QStringLiteral("外帶") || two == QStringLiteral("外送");
}

// The name before a "*" at position 2 or later, and the price after it.
bool starSplit(const QString &name, QString &before, double &price)
{
    const qsizetype at = name.indexOf(u'*');
    // at < 1 rejects both a missing star (-1) and a star in the first place: "Soup*80" splits into
    // "Soup" and 80, while "*80" does not split.
    if (at < 1)
        return false;
    before = name.left(at);
    price = Val(name.mid(at + 1));
    return true;
}

} // namespace

WalkResult walkItems(const QList<DbRow> &rows, const WalkPolicy &p, const WalkLookups &look, const QString &firstOrder)
{
    WalkResult out;
    // order tracks the current order. Starting from firstOrder means the head's own order opens no
    // marker, while the first row of any other order does.
    QString order = firstOrder;
    // Service tags are off for take-away tables whatever serviceTag says.
    const bool tags = p.serviceTag && !takeAway(p.shortTblName);
    // Only the exact mode "Y" turns on the classic zero-amount rules; "S" and "F" are tested
    // inside the page-modes branch.
    const bool skipY = p.skipMode == QLatin1String("Y");
    // Remark rows are looked up by order and name (and price), so lines that
    // share those would each find the other's rows too: such a line counts its
    // own amount, which sums exactly its rows, and every row counts once.
    const auto nameKey = [](const DbRow &r) { return billText(r, "OrderPID") + QChar(0x1f) + billText(r, "ItemName"); };
    QHash<QString, int> linesPerName;
    for (const DbRow &r : rows)
        ++linesPerName[nameKey(r)];
    for (const DbRow &r : rows) {
        const bool nameShared = linesPerName.value(nameKey(r)) > 1;
        const QString itemName = billText(r, "ItemName");
        const QString itemType = billText(r, "ItemType");
        const QString servType = billText(r, "ServType");
        const QString refKP = billText(r, "RefKPType");
        const QString orderPID = billText(r, "OrderPID");
        QString cap = billText(r, "PriceCap");
        double price = billNumber(r, "Price");
        const double typeNo = billNumber(r, "TypeNo");
        const double qty = billNumber(r, "Qty");
        double amt = billNumber(r, "Amt");

        QString name = itemName;
        // The caption test looks at the bare item name, before the service tag and the mark are
        // added. The tag is added first, so a row gets "Rice[..]*", not "Rice*[..]".
        if (p.clearCaptionAfterParen && itemName.endsWith(u')') && p.parenCaptions.contains(cap))
            cap.clear();
        if (tags && !servType.isEmpty())
            name += u'[' + servType + u']';
        if (!p.mark.isEmpty() && (typeNo >= 100 || itemType == QLatin1String("ND")))
            name += p.mark;

        // The marker is added before any skip test, so an order whose rows are all left out still
        // gets its marker.
        if (orderPID != order) {
            BillLine m;
            m.kind = BillLine::Marker;
            m.orderPID = orderPID;
            // The row's own guest column wins when present (the key is tested in lower case).
            // Otherwise the look-up is used, or 0 when the form sets none, as Page does.
            m.custTotal = r.contains(QStringLiteral("custtotal")) ? billNumber(r, "CustTotal")
                          : look.orderGuests                      ? look.orderGuests(orderPID)
                                                                  : 0;
            out.lines.append(m);
            order = orderPID;
        }
        BillLine skipped;
        skipped.kind = BillLine::Skipped;
        skipped.orderPID = orderPID;
        // Always drops a zero-quantity row before any class rule, InSkipY drops it only in mode
        // "Y", and Never passes it on to the class rules.
        if (qty == 0
            && (p.zeroQty == WalkPolicy::ZeroQty::Always || (p.zeroQty == WalkPolicy::ZeroQty::InSkipY && skipY))) {
            out.lines.append(skipped);
            continue;
        }

        const ItemClass cls = p.classes.of(itemType);
        bool skip = false;
        QString before;
        double starPrice = 0;
        // Under the classic "Y" rule only set parts and add-ons can be skipped, and only with a
        // zero amount in mode "Y". Set parts get the " -" prefix either way. This branch adds
        // nothing to itemCount.
        if (p.skip == WalkPolicy::Skip::ZeroAmountParts) {
            if (cls == ItemClass::SetPart) {
                skip = skipY && amt == 0;
                name = QStringLiteral(" -") + name;
            } else if (cls == ItemClass::AddOn) {
                skip = skipY && amt == 0;
            }
        } else {
            const QString &m = p.skipMode;
            const bool modeS = m == QLatin1String("S"), modeF = p.skipModeF && m == QLatin1String("F");
            const bool caret = price > 0 && itemName.startsWith(u'^');
            // split rewrites name, price and amt from the star form: "Soup*80" with qty 2 becomes
            // name "Soup", price 80 and amt 160. The new name drops any tag or mark added earlier.
            // When there is no usable star it returns false and changes nothing.
            const auto split = [&] {
                if (!starSplit(itemName, before, starPrice))
                    return false;
                name = before;
                price = starPrice;
                amt = price * qty;
                return true;
            };
            switch (cls) {
            case ItemClass::SetItem:
                // A set item priced 0 in mode "Y" takes its menu price when that is above 0: a
                // menu price of 250 and qty 2 give amt 500.
                if (skipY) {
                    if (price == 0) {
                        const double mp = look.menuPrice ? look.menuPrice(itemName, typeNo) : 0;
                        if (mp > 0) {
                            price = mp;
                            amt = price * qty;
                        }
                    }
                } else if (modeS) {
                    split();
                } else if (modeF) {
                    skip = amt == 0;
                }
                break;
            case ItemClass::SetPart:
                // In mode "Y" a part with a zero amount or a caret name is dropped. In "S" a part
                // without a star price is dropped, and kept parts get no " -" prefix. In "F" zero
                // amounts are dropped. In any other mode the part is kept and indented. Only kept
                // parts add to itemCount.
                if (skipY) {
                    skip = amt == 0 || caret;
                    name = QStringLiteral(" -") + name;
                } else if (modeS) {
                    skip = !split();
                } else if (modeF) {
                    skip = amt == 0;
                } else {
                    name = QStringLiteral(" -") + name;
                }
                if (!skip)
                    out.sums.itemCount += qty;
                break;
            case ItemClass::AddOn:
                // In mode "S" an add-on is kept when it splits, or when it has an amount and no
                // leading caret. Add-ons never add to itemCount.
                if (skipY)
                    skip = amt == 0 || (p.addOnCaret && caret);
                else if (modeS)
                    skip = !split() && (amt == 0 || itemName.startsWith(u'^'));
                else if (modeF)
                    skip = amt == 0;
                break;
            // Tax-free rows are never skipped on this branch and always count, even with a zero
            // amount in mode "F".
            case ItemClass::TaxFree:
                out.sums.itemCount += qty;
                out.sums.taxFree += amt;
                break;
            case ItemClass::Other:
                // Of all the modes, only "F" drops other items, and only those with a zero amount.
                skip = modeF && amt == 0;
                if (!skip)
                    out.sums.itemCount += qty;
                break;
            }
        }
        if (skip) {
            out.lines.append(skipped);
            continue;
        }
        // The bracket is added after the class rules, so a split add-on is wrapped around its name
        // without the star part.
        if (cls == ItemClass::AddOn)
            name = QStringLiteral(" (") + name + p.addOnClose;

        QString remark;
        // The summed line's remark rows: their texts, each masked before they
        // are joined (two cards run together read as no card), and (when it
        // counts) the deduction, which is the line's own amount when another
        // line shares its name.
        const auto remarkRows = [&](bool counts) {
            for (const auto &[text, a] : look.remarkRows(orderPID, itemName, price)) {
                if (counts && !nameShared)
                    out.sums.deduct += a;
                remark += MaskCardText(text);
            }
            if (counts && nameShared)
                out.sums.deduct += amt;
        };
        // None ends the whole chain here, so with it rows priced 0 and up also skip the coupon sum
        // and the remark.
        if (p.deduct == WalkPolicy::Deduct::None) {
            // the form lists deduction rows as they stand
        } else if (price < 0 && p.deduct == WalkPolicy::Deduct::KindsOnly) {
            const bool kind = p.deductKinds.contains(itemType) && itemName != QStringLiteral("支出");
            if (p.noDeductDetail && refKP.isEmpty() && !itemName.startsWith(QStringLiteral("支出"))) {
                out.sums.deduct += amt;
                out.lines.append(skipped);
                continue;
            }
            if (p.summed) {
                remarkRows(kind);
            } else {
                if (kind)
                    out.sums.deduct += amt;
                remark = MaskCardText(billText(r, "Remark"));
            }
            if (!remark.isEmpty())
                name += u'[' + remark + u']'; // masked as read, each text on its own
        } else if (price < 0) {
            // RemarkRows counts every negative row, whatever its type.
            if (p.deduct == WalkPolicy::Deduct::RemarkRows) {
                if (p.summed) {
                    // The row's own name finds its remark rows, whatever marks it prints with.
                    remarkRows(true);
                } else {
                    // A row printed on its own is its only remark row: the others of its name print their own.
                    out.sums.deduct += amt;
                    remark = MaskCardText(billText(r, "Remark"));
                }
                name += u'[' + remark + u']'; // masked as read, each text on its own
            } else {
                // A row counts by type, or when emptyRefKPSummable is set and its RefKPType is
                // empty. The bare expense name never adds to the deduction.
                const bool kind = p.deductKinds.contains(itemType) || (p.emptyRefKPSummable && refKP.isEmpty());
                const bool expense = itemName == QStringLiteral("支出");
                // The deposit is tested before the kind and noDeductDetail rules, so a deposit row
                // always goes to the deposit sum alone.
                if (p.depositSum && itemName == QStringLiteral("訂金抵扣")) {
                    out.sums.deposit += amt;
                    out.lines.append(skipped);
                    continue;
                }
                if (p.noDeductDetail && !expense && kind) {
                    out.sums.deduct += amt;
                    out.lines.append(skipped);
                    continue;
                }
                // fromRows picks where the amount comes from: the remark rows' amounts, or the
                // line's own amt. For a counted row exactly one of the two additions below takes
                // place.
                const bool fromRows = p.summed && p.deductFromRemarkRows && !nameShared;
                if (!expense && kind && !fromRows)
                    out.sums.deduct += amt;
                if (p.summed) {
                    for (const auto &row : look.remarkRows(orderPID, itemName, price)) {
                        remark += MaskCardText(row.first);
                        if (!expense && kind && fromRows)
                            out.sums.deduct += row.second;
                    }
                    if (p.remarkCut > 0)
                        remark = Big5::splitChars(remark, p.remarkCut).head; // cut after each text was masked: a cut card would read as none
                    // The deduction has been added by now, so rows dropped here still count in the
                    // sums.
                    if (p.dropSummedDeductRows) {
                        out.lines.append(skipped);
                        continue;
                    }
                } else {
                    remark = MaskCardText(billText(r, "Remark"));
                }
                if (!remark.isEmpty())
                    name += u'[' + remark + u']'; // masked as read, each text on its own
            }
        } else {
            // Rows priced 0 and up: "NI" rows always go to the coupon sum, rows whose names start
            // with the coupon word only when couponNIOnly is off.
            if (p.couponSum
                && (refKP == QLatin1String("NI") || (!p.couponNIOnly && itemName.startsWith(QStringLiteral("禮券")))))
                out.sums.coupon += amt;
            if (p.printRemark) {
                if (p.summed && p.pricedRemarkRows) {
                    // dbWalkLookups never sets pricedRemarkRows, so database walks use remarkRows
                    // here.
                    const auto &rows = look.pricedRemarkRows ? look.pricedRemarkRows : look.remarkRows;
                    for (const auto &row : rows(orderPID, itemName, price))
                        remark += MaskCardText(row.first);
                } else {
                    remark = MaskCardText(billText(r, "Remark"));
                }
                if (!remark.isEmpty())
                    name += u'[' + remark + u']'; // masked as read, each text on its own
            }
        }
        // cap may have been cleared above. A market-price row at 380 gets "(380)" in place of "-"
        // plus the caption.
        if (!cap.isEmpty()) {
            if (p.marketPrice && cap == QStringLiteral("時價"))
                name += u'(' + plainNumber(price) + u')';
            else
                name += u'-' + cap;
        }
        BillLine line;
        line.kind = BillLine::Item;
        line.orderPID = orderPID;
        line.text = name;
        line.qty = qty;
        line.amt = amt;
        line.price = price;
        // A row with a price but no amount is complimentary: price 60 and qty 2 give the bare item
        // name, its caption, " x" with the quantity and, unless noFreeValue, the value 120 in
        // brackets.
        if (p.freeLines && price != 0 && amt == 0) {
            line.free = true;
            line.freeText = itemName + (cap.isEmpty() ? QString() : u'-' + cap) + QStringLiteral(" x") + plainNumber(qty);
            if (!p.noFreeValue)
                line.freeText += u'(' + plainNumber(price * qty) + u')';
        }
        out.lines.append(line);
    }
    // With no rows this stays firstOrder.
    out.lastOrder = order;
    return out;
}

// Rows of quantity 0 are dropped. The value is qty times price and is shown only when above 0, so
// noValue or a price of 0 or less leaves it out. The cell holds the masked remark when remarkCell
// is set and the remark is not empty, else the fixed complimentary word.
QList<FreeLine> freeLines(const QList<DbRow> &rows, const FreePolicy &p)
{
    QList<FreeLine> out;
    for (const DbRow &r : rows) {
        const double qty = billNumber(r, "Qty");
        if (qty == 0)
            continue;
        double value = qty * billNumber(r, "Price");
        if (p.noValue)
            value = 0;
        const QString cap = billText(r, "PriceCap");
        const QString remark = p.remarkCell ? billText(r, "Remark") : QString();
        FreeLine l;
        l.text = billText(r, "ItemName");
        if (!cap.isEmpty())
            l.text += u'-' + cap;
        if (value > 0)
            l.text += u'(' + plainNumber(value) + u')';
        l.qtyText = plainNumber(qty);
        l.cell = remark.isEmpty() ? QStringLiteral("招待") : MaskCardText(remark);
        out.append(l);
    }
    return out;
}

} // namespace qv

/*
 * Collects the non-empty texts that the Qt accessibility tree under a root object exposes, plus a
 * count of table cells, so tests can check what assistive technology would read. readAccessible
 * runs a recursive Walk from the root's interface and returns its gathered strings and cell count,
 * and holding then filters those strings by substring.
 */
#include "AccessibleTexts.h"

#include <QAccessible>
#include <QSet>

namespace qvtest {

namespace {

struct Walk {
    QStringList texts;
    int cells = 0;
    QSet<QAccessible::Id> seen;

    void add(const QString &t)
    {
        if (!t.isEmpty())
            texts << t;
    }

    void node(QAccessibleInterface *a, int depth)
    {
        if (!a || !a->isValid() || depth > 64)
            return;
        const QAccessible::Id id = QAccessible::uniqueId(a);
        // The seen set keeps a node reached both through cellAt and as an ordinary child from
        // being read or counted twice.
        if (seen.contains(id))
            return;
        seen.insert(id);
        for (QAccessible::Text t : {QAccessible::Name, QAccessible::Description, QAccessible::Value, QAccessible::Help,
                                    QAccessible::Accelerator})
            add(a->text(t));
        if (QAccessibleTextInterface *ti = a->textInterface())
            add(ti->text(0, ti->characterCount()));
        if (QAccessibleValueInterface *vi = a->valueInterface())
            add(vi->currentValue().toString());
        if (a->tableCellInterface())
            ++cells;
        if (QAccessibleTableInterface *ti = a->tableInterface()) {
            node(ti->caption(), depth + 1);
            node(ti->summary(), depth + 1);
            for (int c = 0; c < ti->columnCount(); ++c)
                add(ti->columnDescription(c));
            for (int r = 0; r < ti->rowCount(); ++r) {
                add(ti->rowDescription(r));
                for (int c = 0; c < ti->columnCount(); ++c)
                    node(ti->cellAt(r, c), depth + 1);
            }
        }
        for (int i = 0; i < a->childCount(); ++i)
            node(a->child(i), depth + 1);
    }
};

} // namespace

AccessibleReading readAccessible(QObject *root)
{
    Walk w;
    w.node(QAccessible::queryAccessibleInterface(root), 0);
    return {w.texts, w.cells};
}

// Returns the collected texts containing needle, in collection order; the match is case-sensitive,
// and an empty needle matches every text.
QStringList AccessibleReading::holding(const QString &needle) const
{
    QStringList out;
    for (const QString &t : texts)
        if (t.contains(needle))
            out << t;
    return out;
}

} // namespace qvtest

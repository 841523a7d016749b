#pragma once
// The grid loaders of the module basADOFG: query results from the shared
// connection (or an open row set) into a grid. Each row gets the row data 9.

#include "platform/Database.h"
#include "platform/FlexGrid.h"

#include <QString>

namespace qv {

// Runs the statement on gcnHQ; the grid keeps its fixed rows and gets one row
// per record below them, as many columns as fields. True with records; the
// count is records + 1. A failure is reported under "FGLoad" with the statement.
bool FGLoad(FlexGrid &pFG, const QString &pvSQL, int *pvRecCount = nullptr);

// Loads an open row set: row 0 holds the field names, each column the field's
// type code; then one row per record. A closed or empty row set leaves the
// grid as it was (false). The row set stays open where the loop left it.
bool FGLoadRST(FlexGrid &pFG, Recordset &pRST, int *pvRecCount = nullptr);

// Runs the statement on gcnHQ and puts its records in place of the grid's
// current row; the last inserted row becomes current. False without a current
// row or records.
bool FGLoadRow(FlexGrid &pFG, const QString &pvSQL, int *pvRecCount = nullptr);

// The pick lists' loader: one heading row kept whatever the fixed rows, the
// column count unchanged, drawing switched off only when there is a record.
// Run-time errors reach the caller.
bool FGLoad_NoRedraw(FlexGrid &pFG, const QString &pvSQL, int *pvRecCount = nullptr);

// The row set's type code of a field (the usual data-access codes: 202 text,
// 3 integer, 20 big integer, 5 double, 135 date and time, 11 Boolean, 205 bytes).
int fieldTypeCode(const Recordset &rs, int field);

} // namespace qv

#!/usr/bin/env python3
"""Writes the database schemas and the demo data of the chain.

Deterministic: the same run always writes the same files. Standard library only.

  python3 db/gen_demo.py            # rewrites the files beside this script
  python3 db/gen_demo.py --end 2026/12/12 --out DIR [--at 15:20:00]
                                    # only demo_S01.sql .. demo_S03.sql, into DIR, for the
                                    # demo month that ends on that day (run.sh, at each start,
                                    # and the demo programs, embedding this script);
                                    # that day's business is open and lies before --at (now),
                                    # each of its moments at a second of its own

Files written:
  schema_sqlite.sql, schema_pg.sql  every table, for SQLite and PostgreSQL
  seed_base.sql                     system tables, codes, messages, menu, seats, operators
  seed_hq.sql                       the head office: stores, store rights, shop options
  seed_system.sql                   a shared database for real use: only the program's own rows
  demo_S01.sql .. demo_S03.sql      one month of one store's POS records
Dates are text "YYYY/MM/DD" (business dates) and "YYYY/MM/DD hh:mm:ss" (times); on
SQLite their columns compare through the collation QVDATE (a date equals the same
day at 00:00:00), on PostgreSQL they are timestamp(0) columns.
"""
import datetime
import math
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
MONTH = (2026, 11)  # the demo month of the checked-in files (the tests' fixtures)
END = None  # with --end: the last day of a demo month of 30 days ending on it
AT = None  # with --end: the moment of the generation on that day, seconds after midnight
SEED = 71

# Column kinds: K serial key, T text, D date text, S time stamp text, I integer, N number
TABLES = [
    ("xxPARAM", [("ParamID", "T"), ("ParamValue", "T"), ("ParamName", "T"), ("FileDate", "S"), ("UpdDate", "S")], ["ParamID"]),
    ("xxCODE", [("CodeType", "T"), ("Code", "T"), ("Dscp", "T"), ("Remark", "T"), ("FileDate", "S"), ("UpdDate", "S")], ["CodeType", "Code"]),
    ("xxAPLOG", [("RNo", "K"), ("UserID", "T"), ("LoginWS", "T"), ("ProgID", "T"), ("ActionID", "T"), ("LogMsg", "T"),
                 ("Remark", "T"), ("FileDate", "S")], None),
    ("xxNO", [("NoCode", "T"), ("NoBy", "T"), ("NoNext", "I"), ("FileDate", "S"), ("UpdDate", "S")], ["NoCode", "NoBy"]),
    ("xxMSG", [("MsgID", "T"), ("MsgText", "T"), ("FileDate", "S"), ("UpdDate", "S")], ["MsgID"]),
    ("store", [("StoreID", "T"), ("StoreNo", "T"), ("ZoneNo", "T"), ("ZoneName", "T"), ("ListNo", "I"), ("IPAddr", "T"),
               ("Remark", "T"), ("Tel", "T"), ("Addr", "T"), ("FileDate", "S"), ("UpdDate", "S")], ["StoreID"]),
    ("StoreRight", [("StoreID", "T"), ("APID", "T"), ("GrpID", "T"), ("CFlag", "T")], ["StoreID", "APID", "GrpID"]),
    ("MENUTYPE", [("TypeNo", "I"), ("TypeName", "T"), ("Remark", "T"), ("FileDate", "S"), ("UpdDate", "S")], ["TypeNo"]),
    ("MENUITEM", [("TypeNo", "I"), ("ItemNo", "I"), ("ItemCode", "T"), ("ItemName", "T"), ("ItemType", "T"), ("KPType", "T"),
                  ("KPort", "T"), ("Price1", "N"), ("Price2", "N"), ("Price3", "N"), ("PriceCap1", "T"), ("PriceCap2", "T"),
                  ("PriceCap3", "T"), ("ImgFile", "T"), ("Remark", "T"), ("FileDate", "S"), ("UpdDate", "S")], ["TypeNo", "ItemNo"]),
    ("Cust", [("CustNo", "T"), ("CustName", "T"), ("Tel1", "T"), ("Mobile", "T"), ("BillAddr1", "T"), ("BillAddr2", "T"),
              ("Remark1", "T"), ("VIPNo", "T"), ("TBonusAmt", "N"), ("TPoint", "N"), ("GoodThru", "D"), ("FileDate", "S"),
              ("UpdDate", "S")], ["CustNo"]),
    ("TBLAREA", [("AreaNo", "I"), ("AreaName", "T"), ("Remark", "T")], ["AreaNo"]),
    ("TBLINFO", [("TblNo", "I"), ("AreaNo", "I"), ("TblName", "T"), ("TblType", "T"), ("DispTop", "I"), ("DispLeft", "I"),
                 ("SeqCount", "I"), ("TblSeat", "I"), ("Remark", "T")], ["TblNo"]),
    ("ID_GRP", [("GrpID", "T"), ("GrpName", "T"), ("FileDate", "S"), ("UpdDate", "S")], ["GrpID"]),
    ("id_user", [("RNo", "K"), ("GrpID", "T"), ("UserID", "T"), ("UserName", "T"), ("UserPwd", "T"), ("PwdUpdDate", "S"),
                 ("FileDate", "S"), ("UpdDate", "S")], None),
    ("Matlist", [("MatNo", "T"), ("MatName", "T"), ("Unit", "T"), ("Remark", "T")], ["MatNo"]),
    ("MatUsage", [("MatName", "T"), ("ItemName", "T"), ("UQty1", "N"), ("UQty2", "N"), ("UQty3", "N")], ["MatName", "ItemName"]),
    ("OCHECK", [("RNo", "K"), ("OPDate", "D"), ("CheckDate", "D"), ("ShiftID", "T"), ("ShiftName", "T"), ("CheckNo", "T"),
                ("BillTime", "T"), ("CustTotal", "I"), ("OrderAmt", "N"), ("Service", "N"), ("Tax", "N"), ("Discount", "N"),
                ("DeductAmt", "N"), ("CheckAmt", "N"), ("CashAmt", "N"), ("PayType", "T"), ("PayAmt1", "N"), ("PayAmt2", "N"),
                ("PayAmt3", "N"), ("PayAmt4", "N"), ("CustNo", "T"), ("VIPNo", "T"), ("ServID", "T"), ("UserID", "T"),
                ("Remark", "T"), ("POSID", "T"), ("DelMark", "T"), ("FileDate", "S"), ("UpdDate", "S")], None),
    ("ORDERH", [("RNo", "K"), ("OPDate", "D"), ("OrderDate", "D"), ("OrderPID", "T"), ("AreaNo", "I"), ("TblNo", "I"),
                ("TblName", "T"), ("TblSeq", "I"), ("CheckNo", "T"), ("CustTotal", "I"), ("OrderAmt", "N"), ("BillTime", "T"),
                ("UserID", "T"), ("ServID", "T"), ("POSID", "T"), ("Remark", "T"), ("FileDate", "S"), ("UpdDate", "S")], None),
    ("ORDERI", [("RNo", "K"), ("OPDate", "D"), ("OrderDate", "D"), ("OrderPID", "T"), ("OrderTime", "T"), ("ListNo", "I"),
                ("TypeNo", "I"), ("ItemNo", "I"), ("ItemCode", "T"), ("ItemName", "T"), ("ItemType", "T"), ("PriceType", "I"),
                ("PriceCap", "T"), ("Price", "N"), ("Qty", "N"), ("Amt", "N"), ("ServType", "T"), ("KPort", "T"),
                ("RefKPType", "T"), ("KPMark", "T"), ("KSMark", "T"), ("KPortSlipNo", "T"), ("OrderUserID", "T"),
                ("RefCheckNo", "T"), ("StoreID", "T"), ("POSID", "T"), ("Remark", "T"), ("DelMark", "T"), ("FileDate", "S"),
                ("UpdDate", "S"), ("TblName", "T"), ("TblSeq", "I")], None),
    ("M_CHECK", [("RNo", "K"), ("OPDate", "D"), ("UserID", "T"), ("CustTotal", "I"), ("OrderAmt", "N"), ("Service", "N"),
                 ("Tax", "N"), ("Discount", "N"), ("CheckAmt", "N"), ("CashAmt", "N"), ("CardAmt", "N"), ("SignAmt", "N"),
                 ("PPayAmt", "N"), ("OtherAmt", "N"), ("Remark", "T"), ("POSID", "T"), ("FileDate", "S"), ("UpdDate", "S")], None),
    ("INVOICE", [("RNo", "K"), ("OPDate", "D"), ("InvDate", "D"), ("InvMonth", "T"), ("InvNo", "T"), ("InvType", "T"),
                 ("BNo", "T"), ("CheckNo", "T"), ("SCharge", "N"), ("InvAmt", "N"), ("CardType", "T"), ("Remark", "T"),
                 ("UserID", "T"), ("POSID", "T"), ("DelMark", "T"), ("FileDate", "S"), ("UpdDate", "S"),
                 ("StoreID", "T")], None),
    ("InvELog", [("RNo", "K"), ("LogDate", "D"), ("CheckNo", "T"), ("InvNo", "T"), ("BNo", "T"), ("ListNo", "I"),
                 ("LineText", "T"), ("FileDate", "S")], None),
    ("vcardlog", [("RNo", "K"), ("TxnDept", "T"), ("TxnType", "T"), ("CardNo", "T"), ("TxnDate", "D"), ("TxnAmt", "N"),
                  ("TxnPoint", "N"), ("RefCheckNo", "T"), ("POSID", "T"), ("UserID", "T"), ("Remark", "T"), ("FileDate", "S")], None),
    ("TK_I", [("RNo", "K"), ("TKNo", "T"), ("TKDateS", "D"), ("TKRemark", "T"), ("StoreID", "T"), ("ItemName", "T"),
              ("Qty", "N"), ("Amt", "N"), ("FileDate", "S")], None),
    ("matrpt", [("RNo", "K"), ("SCDate", "D"), ("SCFlag", "T"), ("SCTime", "T"), ("MatNo", "T"), ("MatName", "T"),
                ("SCQty", "N"), ("UQty1", "N"), ("FileDate", "S")], None),
    ("matio", [("RNo", "K"), ("MatIONo", "T"), ("OPDate", "D"), ("MatName", "T"), ("InQty", "N"), ("SInQty", "N"),
               ("SOutQty", "N"), ("Remark", "T"), ("FileDate", "S")], None),
    ("prodrpt", [("RNo", "K"), ("ProdDate", "D"), ("ItemName", "T"), ("BBQty", "N"), ("Qty", "N"), ("InQty", "N"),
                 ("OutQty", "N"), ("GQty", "N"), ("TQty", "N"), ("ODQty", "N"), ("SaleQty", "N"), ("PCQty", "N"),
                 ("PCAmt", "N"), ("AdjustQty", "N"), ("Remark", "T"), ("FileDate", "S"), ("UpdDate", "S")], None),
    ("prodI", [("RNo", "K"), ("OPDate", "D"), ("ProdDate", "D"), ("ItemName", "T"), ("PriceType", "I"), ("Qty", "N"),
               ("KPMark", "T"), ("KSMark", "T"), ("Remark", "T"), ("FileDate", "S")], None),
]

INDEXES = [
    ("OCHECK", ["CheckDate"]), ("OCHECK", ["CheckNo"]), ("ORDERH", ["OrderPID"]), ("ORDERI", ["OrderPID", "OrderTime"]),
    ("ORDERI", ["OrderDate"]), ("INVOICE", ["InvDate"]), ("INVOICE", ["InvNo"]), ("vcardlog", ["CardNo", "RefCheckNo"]),
    ("M_CHECK", ["OPDate"]), ("InvELog", ["LogDate"]),
    # the invoice reports look up each invoice's check, its items and its sibling invoices
    ("ORDERI", ["RefCheckNo", "ItemType"]), ("OCHECK", ["OPDate", "CheckNo"]), ("INVOICE", ["OPDate", "CheckNo"]),
    # the bill check and the day by table type look up each bill's invoices and orders
    ("INVOICE", ["CheckNo"]), ("ORDERH", ["CheckNo"]),
]

SQLITE_TYPES = {"T": "TEXT", "D": "TEXT COLLATE QVDATE", "S": "TEXT COLLATE QVDATE", "I": "INTEGER", "N": "REAL", "K": "INTEGER PRIMARY KEY AUTOINCREMENT"}
PG_TYPES = {"T": "varchar(255)", "D": "timestamp(0)", "S": "timestamp(0)", "I": "integer", "N": "double precision",
            "K": "serial PRIMARY KEY"}
TEXT_OVERRIDES = {("xxPARAM", "ParamValue"): "text", ("xxMSG", "MsgText"): "text", ("xxAPLOG", "LogMsg"): "text",
                  ("InvELog", "LineText"): "text", ("xxCODE", "Dscp"): "text"}

VIEW = ("CREATE VIEW VIEWOCHECK AS SELECT c.RNo, c.OPDate, c.CheckDate, c.CheckNo, c.BillTime, c.CustTotal, c.CheckAmt,"
        " c.PayType, x.Dscp, c.CustNo, c.VIPNo, c.UserID, c.POSID, c.Remark, c.FileDate"
        " FROM OCHECK c LEFT JOIN xxCODE x ON x.CodeType = 'PayType' AND x.Code = c.PayType")

PG_FUNCTIONS = r"""
-- The server side of the SQL the system sends: the time now, date parts of
-- dates and of date texts.
CREATE OR REPLACE FUNCTION getdate() RETURNS timestamp(0) LANGUAGE sql VOLATILE AS $$
  SELECT clock_timestamp()::timestamp(0) $$;
CREATE OR REPLACE FUNCTION year(d timestamp) RETURNS integer LANGUAGE sql IMMUTABLE AS $$ SELECT extract(year FROM d)::integer $$;
CREATE OR REPLACE FUNCTION month(d timestamp) RETURNS integer LANGUAGE sql IMMUTABLE AS $$ SELECT extract(month FROM d)::integer $$;
CREATE OR REPLACE FUNCTION day(d timestamp) RETURNS integer LANGUAGE sql IMMUTABLE AS $$ SELECT extract(day FROM d)::integer $$;
CREATE OR REPLACE FUNCTION year(d text) RETURNS integer LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN d ~ '^\s*\d{1,4}[/.-]\d{1,2}[/.-]\d{1,2}' THEN split_part(regexp_replace(trim(d), '[.-]', '/', 'g'), '/', 1)::integer END $$;
CREATE OR REPLACE FUNCTION month(d text) RETURNS integer LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN d ~ '^\s*\d{1,4}[/.-]\d{1,2}[/.-]\d{1,2}' THEN split_part(regexp_replace(trim(d), '[.-]', '/', 'g'), '/', 2)::integer END $$;
CREATE OR REPLACE FUNCTION day(d text) RETURNS integer LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN d ~ '^\s*\d{1,4}[/.-]\d{1,2}[/.-]\d{1,2}' THEN substring(split_part(regexp_replace(trim(d), '[.-]', '/', 'g'), '/', 3) from '^\d+')::integer END $$;

-- Document numbers: one atomic step per call; the row lock of the upsert keeps
-- two callers of one series from ever getting the same number.
CREATE OR REPLACE FUNCTION getnonext(pnocode text, pnoby text)
RETURNS TABLE(pnonext integer, pnonextstr varchar) LANGUAGE plpgsql AS $$
DECLARE n integer;
BEGIN
  INSERT INTO xxno AS x (nocode, noby, nonext, filedate, upddate)
       VALUES (pnocode, pnoby, 2, getdate(), getdate())
  ON CONFLICT (nocode, noby) DO UPDATE SET nonext = x.nonext + 1, upddate = getdate()
  RETURNING x.nonext - 1 INTO n;
  pnonext := n;
  pnonextstr := pnoby || CASE WHEN n > 999 THEN lpad(n::text, 4, '0') ELSE '-' || lpad(n::text, 3, '0') END;
  RETURN NEXT;
END $$;

-- The same series behind a procedure with output parameters, the form a
-- server that numbers through a stored procedure offers (its own name: here a
-- procedure and a function of one name would be ambiguous).
CREATE OR REPLACE PROCEDURE getnonextproc(pnocode text, pnoby text, INOUT pnonext integer, INOUT pnostr varchar) LANGUAGE plpgsql AS $$
BEGIN
  SELECT f.pnonext, f.pnonextstr INTO pnonext, pnostr FROM getnonext(pnocode, pnoby) f;
END $$;
"""


def ddl(dialect):
    types = SQLITE_TYPES if dialect == "sqlite" else PG_TYPES
    out = ["-- Generated by gen_demo.py: every table of the chain's databases (%s)." % dialect, ""]
    if dialect == "pg":
        out.append("SET client_min_messages = warning;")
        out.append("")
    for name, cols, key in TABLES:
        lines = []
        for c, k in cols:
            t = types[k]
            if dialect == "pg" and (name, c) in TEXT_OVERRIDES:
                t = TEXT_OVERRIDES[(name, c)]
            lines.append("  %s %s" % (c, t))
        if key:
            lines.append("  PRIMARY KEY (%s)" % ", ".join(key))
        out.append("CREATE TABLE %s (\n%s\n);" % (name, ",\n".join(lines)))
    for i, (t, cols) in enumerate(INDEXES):
        out.append("CREATE INDEX ix_%s_%d ON %s (%s);" % (t.lower(), i, t, ", ".join(cols)))
    out.append(VIEW + ";")
    if dialect == "pg":
        out.append(PG_FUNCTIONS)
    return "\n".join(out) + "\n"


def q(v):
    if v is None:
        return "NULL"
    if isinstance(v, (int, float)):
        return repr(v) if isinstance(v, float) and not v.is_integer() else str(int(v))
    return "'" + str(v).replace("'", "''") + "'"


class Sql:
    def __init__(self, title):
        self.parts = ["-- Generated by gen_demo.py: %s" % title]

    def rows(self, table, cols, rows, chunk=100):
        for i in range(0, len(rows), chunk):
            vals = ",\n".join("(" + ", ".join(q(v) for v in r) + ")" for r in rows[i:i + chunk])
            self.parts.append("INSERT INTO %s (%s) VALUES\n%s;" % (table, ", ".join(cols), vals))

    def text(self):
        return "\n".join(self.parts) + "\n"


# --- the chain ------------------------------------------------------------------
STORES = [
    # StoreID (shown as the store's name), number, zone, zone name, list no, tel, address
    ("台北信義店", "S01", "01", "北區", 1, "02-2722-8801", "台北市信義區松高路11號"),
    ("台中公益店", "S02", "02", "中區", 1, "04-2322-5566", "台中市西區公益路268號"),
    ("高雄夢時代店", "S03", "03", "南區", 1, "07-812-3388", "高雄市前鎮區中華五路789號"),
]
CHAIN = "鼎味小館"

MENU = [  # TypeNo, TypeName, items (name, price, kitchen port)
    (1, "熱炒", [("宮保雞丁", 220, "K1"), ("三杯雞", 260, "K1"), ("蒼蠅頭", 180, "K1"), ("鳳梨蝦球", 320, "K1"),
                ("炒水蓮", 150, "K1"), ("客家小炒", 240, "K1"), ("麻婆豆腐", 160, "K1"), ("糖醋里肌", 230, "K1")]),
    (2, "湯品", [("酸辣湯", 120, "K2"), ("蛤蜊絲瓜湯", 160, "K2"), ("鮮魚味噌湯", 90, "K2"), ("人蔘雞湯", 380, "K2")]),
    (3, "主食", [("蛋炒飯", 100, "K2"), ("牛肉麵", 180, "K2"), ("白飯", 15, "K2"), ("鹹魚雞粒炒飯", 150, "K2"), ("炒米粉", 120, "K2")]),
    (4, "飲料", [("台灣啤酒", 80, "B1"), ("冬瓜檸檬", 60, "B1"), ("珍珠奶茶", 75, "B1"), ("古早味紅茶", 40, "B1")]),
    (5, "甜點", [("芒果冰", 120, "B1"), ("紅豆湯圓", 70, "B1"), ("杏仁豆腐", 60, "B1")]),
]
MATERIALS = [("M001", "雞腿肉", "公斤"), ("M002", "豬里肌", "公斤"), ("M003", "草蝦仁", "公斤"), ("M004", "白米", "公斤"),
             ("M005", "雞蛋", "顆"), ("M006", "板豆腐", "塊"), ("M007", "台灣啤酒", "瓶"), ("M008", "芒果", "公斤")]
USAGE = [("雞腿肉", "宮保雞丁", 0.25), ("雞腿肉", "三杯雞", 0.3), ("雞腿肉", "人蔘雞湯", 0.5), ("豬里肌", "糖醋里肌", 0.25),
         ("豬里肌", "客家小炒", 0.15), ("草蝦仁", "鳳梨蝦球", 0.2), ("白米", "蛋炒飯", 0.2), ("白米", "白飯", 0.15),
         ("白米", "鹹魚雞粒炒飯", 0.2), ("雞蛋", "蛋炒飯", 2), ("板豆腐", "麻婆豆腐", 1), ("台灣啤酒", "台灣啤酒", 1),
         ("芒果", "芒果冰", 0.3)]
AREAS = [(1, "一樓大廳"), (2, "二樓包廂"), (90, "外帶")]
GROUPS = [("01", "店長"), ("02", "櫃台"), ("03", "外場"), ("04", "廚房")]
OPERATORS = [  # group, id, name
    ("01", "A001", "陳志明"), ("01", "A002", "林美玲"), ("02", "B001", "王建宏"), ("02", "B002", "張雅婷"),
    ("02", "B003", "李俊傑"), ("03", "C001", "黃淑芬"), ("03", "C002", "吳家豪"), ("03", "C003", "劉怡君"),
    ("03", "C004", "蔡宗翰"), ("04", "D001", "楊佩珊"), ("04", "D002", "許文彬"), ("04", "D003", "鄭惠如"),
]
CUSTOMERS = [("C0001", "黃先生", "0912-345-678", "台北市大安區復興南路一段100號"),
             ("C0002", "林小姐", "0928-111-222", "台北市信義區忠孝東路五段8號"),
             ("C0003", "宏達科技股份有限公司", "02-2345-6789", "新北市板橋區文化路一段55號"),
             ("C0004", "周太太", "0937-555-000", "台中市南屯區公益路二段51號"),
             ("C0005", "謝先生", "0955-246-810", "高雄市苓雅區四維三路2號")]
# The business numbers of the companies that take invoices with their number on
# them (check digits as the tax office gives them); the seller's own is never one.
BUYER_NOS = ["72957381", "82982347", "62269391", "19654514"]
PAYTYPES = [("1", "信用卡"), ("2", "簽帳"), ("3", "公司招待"), ("4", "其它")]
MESSAGES = [
    ("FileExist", "檔案 %%1 已經存在, 請先刪除或改用其它檔名."),
    ("ErrorDate", "日期格式錯誤, 請重新輸入!"),
    ("ErrorGetOrderH", "讀取點菜單主檔失敗, 請確認點菜單號!"),
    ("ErrorGetOrderI", "讀取點菜明細失敗, 本次點菜沒有明細!"),
    ("PrintSlipOK", "點菜單列印完成."),
    ("PrintKB_OK", "廚房單列印完成."),
    ("GetNextXXNo", "編號程序錯誤: %%1 / %%2"),
]
SHOP_PARAMS = [  # ParamID, value, name (the shop options read at start-up)
    ("StoreName", CHAIN + "台北信義店", "店名"), ("POSID", "01", "POS 工作站代號"),
    ("TailText", "謝謝光臨, 歡迎再度蒞臨!", "點菜單及帳單結尾文字"), ("BillNote", "", "帳單附註"),
    ("CustVariant", "", "客戶版本代碼"), ("VCardType", "V", "儲值卡類別"), ("PointRate", "100", "點數比率"),
    ("MemberAmtAdd", "0", "會員卡金額加計"), ("SumOrderItems", "N", "帳單品項合計"), ("CardTypeSum", "Y", "卡別合計報表"),
    ("BillNoteOff", "N", "不印帳單附註"), ("PrintServID", "Y", "列印服務人員"), ("PrintTimeMark", "Y", "列印時間標記"),
    ("OrderTicketFlag", "Y", "點菜單標記"), ("KPPrintPrice", "N", "廚房單列印金額"), ("KPNoCode", "K", "廚房單編號代碼"),
    ("AmtRoundMode", "1", "金額進位方式"), ("TaxFreeSum", "N", "免稅合計"), ("InvEOption", "Y", "電子發票作業"),
    ("InvEPage", "Y", "電子發票頁"),
    ("InvHead0", CHAIN + "股份有限公司", "營業人名稱"), ("InvHead1", "24536806", "統一編號"), ("InvTaxNo", "331245678", "稅籍編號"),
]

# Every shop option the program reads at start-up, and the invoice seller's keys:
# a database for real use gets each key with an empty value (an unset option).
PROGRAM_PARAMS = [(k, n) for k, _, n in SHOP_PARAMS] + [
    ("TicketTblMode", "點菜單桌名模式"), ("HideOrderAmt", "點菜單不印金額"), ("SeqNoMode", "單據編號方式"),
    ("UseCardType", "付款別顯示卡別"), ("DeductCap", "折抵金額標題"), ("VCardSystem", "儲值卡系統"),
    ("HideVCardLog", "發票帳單不印儲值卡交易"),
]


def hexout_cipher(plain, key="QW_ZAP"):
    """The stored form of an operator password: cipher with the key, then 4 hex digits per character."""
    out = []
    for i, ch in enumerate(plain):
        c = ord(ch) ^ ord(key[i % len(key)])
        out.append("%02X%02X" % (c & 0xFF, (c >> 8) & 0xFF))
    return "".join(out)


# The hours of the day at which tables are seated, as often as they are.
HOURS = [11, 11, 12, 12, 12, 13, 17, 18, 18, 19, 19, 20]


def month_days():
    if END is not None:
        for i in range(29, -1, -1):
            yield END - datetime.timedelta(days=i)
        return
    y, m = MONTH
    d = datetime.date(y, m, 1)
    while d.month == m:
        yield d
        d += datetime.timedelta(days=1)


def ds(d):
    return d.strftime("%Y/%m/%d")


def ts(d, h, mi, s=0):
    return "%s %02d:%02d:%02d" % (ds(d), h, mi, s)


class OpenDay:
    """The moments of the open day of a demo month. The day is modelled from the
    morning to the night (10:00 to 23:00, earlier entries counting as 10:00); all
    it holds happened before AT, so each event of the model (a table seated, a
    bill, the goods coming in) takes a time of the part of the day that has
    passed: from 10:00 (earlier when the demo starts early) to a minute before AT,
    in the order of the model, each event at a second of its own, pushed up to a
    second before AT where the part is short. A day younger than its events (its
    first half-minute) has them one a second from 00:00:00 on, the last ones
    past AT.

    The events are known once the day is drawn: a first pass notes them (placed
    is None), the second writes the times lay_out() gave them."""

    def __init__(self):
        self.seen = {}  # event -> (modelled seconds, order of noting)
        self.placed = None

    def time(self, t, event):
        """The written time "hh:mm:ss" of an event the model puts at t "hh:mm:ss";
        the rows of one event (a bill, its invoice and its card entry) share it."""
        if self.placed is None:
            x = int(t[0:2]) * 3600 + int(t[3:5]) * 60 + int(t[6:8])
            self.seen.setdefault(event, (x, len(self.seen)))
            return t
        y = self.placed[event]
        return "%02d:%02d:%02d" % (y // 3600, y // 60 % 60, y % 60)

    @staticmethod
    def later(t, seconds):
        """The modelled time `seconds` after the modelled time t."""
        x = min(int(t[0:2]) * 3600 + int(t[3:5]) * 60 + int(t[6:8]) + seconds, 24 * 3600 - 1)
        return "%02d:%02d:%02d" % (x // 3600, x // 60 % 60, x % 60)

    def lay_out(self):
        lo = min(10 * 3600, max(0, AT - 3600))
        hi = max(lo, AT - 60)
        events = sorted(self.seen, key=self.seen.get)
        ys = [lo + (min(max(self.seen[e][0], 10 * 3600), 23 * 3600) - 10 * 3600) * (hi - lo) // (13 * 3600) for e in events]
        for i in range(1, len(ys)):
            ys[i] = max(ys[i], ys[i - 1] + 1)
        top = max(AT - 1, len(ys) - 1)
        for i in range(len(ys) - 1, -1, -1):
            ys[i] = min(ys[i], top if i == len(ys) - 1 else ys[i + 1] - 1)
        self.placed = dict(zip(events, ys))


def stamp0():
    y, m = MONTH
    return ts(datetime.date(y, m, 1) - datetime.timedelta(days=30), 9, 0)


def seed_base():
    s = Sql("codes, messages, menu, seats, operators and materials shared by the chain")
    t0 = stamp0()
    codes = [("PayType", c, d, "") for c, d in PAYTYPES]
    codes += [("KPTYPE", "K1", "熱炒區", ""), ("KPTYPE", "K2", "湯麵區", ""), ("KPTYPE", "B1", "吧台", "")]
    # the card kinds' descriptions begin with their fee rate
    codes += [("CardType", "V", "0.02 VISA", ""), ("CardType", "M", "0.025 MasterCard", ""),
              ("CardType", "J", "0.015 JCB", "")]
    codes += [("Shift", "1", "早班", ""), ("Shift", "2", "晚班", "")]
    s.rows("xxCODE", ["CodeType", "Code", "Dscp", "Remark", "FileDate"], [c + (t0,) for c in codes])
    s.rows("xxMSG", ["MsgID", "MsgText", "FileDate"], [(i, t, t0) for i, t in MESSAGES])
    s.rows("MENUTYPE", ["TypeNo", "TypeName", "Remark", "FileDate"], [(n, name, "", t0) for n, name, _ in MENU])
    items = []
    for n, _, its in MENU:
        for i, (name, price, port) in enumerate(its, 1):
            kp = "K" if port.startswith("K") else "B"
            items.append((n, i, "%d%02d" % (n, i), name, "I", kp, port, price, round(price * 1.5), 0, "例", "大", "",
                          "", "", t0))
    s.rows("MENUITEM", ["TypeNo", "ItemNo", "ItemCode", "ItemName", "ItemType", "KPType", "KPort", "Price1", "Price2",
                        "Price3", "PriceCap1", "PriceCap2", "PriceCap3", "ImgFile", "Remark", "FileDate"], items)
    s.rows("TBLAREA", ["AreaNo", "AreaName", "Remark"], [(a, n, "") for a, n in AREAS])
    tables = []
    no = 1
    for a, name in AREAS:
        count = 12 if a == 1 else (4 if a == 2 else 2)
        for i in range(count):
            tname = ("A%02d" % (i + 1)) if a == 1 else (("包廂%d" % (i + 1)) if a == 2 else "外帶%d" % (i + 1))
            seats = 4 if a == 1 else (10 if a == 2 else 0)
            # The day summary by table type adds the day's invoices up per type.
            ttype = "一般" if a == 1 else ("DS" if a == 2 else "NS")
            # SeqCount is the table's state (0 free); each store's data sets its open tables.
            tables.append((no, a, tname, ttype, 300 + (i // 4) * 900, 480 + (i % 4) * 1600, 0, seats, ""))
            no += 1
    s.rows("TBLINFO", ["TblNo", "AreaNo", "TblName", "TblType", "DispTop", "DispLeft", "SeqCount", "TblSeat", "Remark"], tables)
    s.rows("ID_GRP", ["GrpID", "GrpName", "FileDate"], [(g, n, t0) for g, n in GROUPS])
    s.rows("id_user", ["GrpID", "UserID", "UserName", "UserPwd", "FileDate"],
           [(g, u, n, hexout_cipher("1234"), t0) for g, u, n in OPERATORS])
    s.rows("Matlist", ["MatNo", "MatName", "Unit", "Remark"], [(m, n, u, "") for m, n, u in MATERIALS])
    s.rows("MatUsage", ["MatName", "ItemName", "UQty1", "UQty2", "UQty3"], [(m, i, u, u * 1.5, 0) for m, i, u in USAGE])
    s.rows("Cust", ["CustNo", "CustName", "Tel1", "Mobile", "BillAddr1", "BillAddr2", "Remark1", "VIPNo", "TBonusAmt",
                    "TPoint", "GoodThru", "FileDate"],
           [(c, n, t, t, a, "", "", "V%04d" % (i + 1), 0, 0, "2027/12/31", t0) for i, (c, n, t, a) in enumerate(CUSTOMERS)])
    return s.text()


def seed_hq():
    s = Sql("the head office: stores, store rights and shop options")
    t0 = stamp0()
    s.rows("store", ["StoreID", "StoreNo", "ZoneNo", "ZoneName", "ListNo", "IPAddr", "Remark", "Tel", "Addr", "FileDate"],
           [(sid, no, z, zn, ln, "127.0.0.1", "8527", tel, addr, t0) for sid, no, z, zn, ln, tel, addr in STORES])
    rights = []
    for sid, *_ in STORES:
        for g, _ in GROUPS:
            # the kitchen group of the QV71 tools does not see the southern store
            rights.append((sid, "QV71", g, "Y" if (g == "04" and sid == STORES[2][0]) else "N"))
    s.rows("StoreRight", ["StoreID", "APID", "GrpID", "CFlag"], rights)
    s.rows("xxPARAM", ["ParamID", "ParamValue", "ParamName", "FileDate"], [p + (t0,) for p in SHOP_PARAMS])
    return s.text()


def seed_system():
    """A new shared database for real use: the pay types the program captions, its
    messages and the shop options' keys; no store, operator, customer, menu, seat or
    company name, which a head office enters for itself."""
    s = Sql("the program's own rows of a shared database for real use: pay types, messages, option keys")
    s.rows("xxCODE", ["CodeType", "Code", "Dscp", "Remark"], [("PayType", c, d, "") for c, d in PAYTYPES])
    s.rows("xxMSG", ["MsgID", "MsgText"], MESSAGES)
    s.rows("xxPARAM", ["ParamID", "ParamValue", "ParamName"], [(k, "", n) for k, n in PROGRAM_PARAMS])
    return s.text()


def demo_store(idx):
    if END is None:
        return store_month(idx, None)
    # The open day's moments are laid out once they are all known: the month is
    # drawn twice, the same draws each time, the second time with their times.
    open_day = OpenDay()
    store_month(idx, open_day)
    open_day.lay_out()
    return store_month(idx, open_day)


def store_month(idx, open_day):
    sid, sno, *_ = STORES[idx]
    rnd = random.Random(SEED * 100 + idx)
    # Draws of the invoice details (split payments) come from a stream of their own,
    # so the rest of the month stays as it was.
    rnd_inv = random.Random(SEED * 1000 + idx)
    # The checked-in November month stays as the tests pinned it; a demo month
    # (--end) is one a shop could have had, its last day still open (see below).
    real = END is not None
    flat = [(n, i, "%d%02d" % (n, i), name, price, port) for n, _, its in MENU for i, (name, price, port) in enumerate(its, 1)]
    servers = [u for g, u, _ in OPERATORS if g == "03"]
    cashiers = [u for g, u, _ in OPERATORS if g == "02"]
    tables = []
    no = 1
    for a, _ in AREAS:
        count = 12 if a == 1 else (4 if a == 2 else 2)
        for i in range(count):
            tables.append((no, a, ("A%02d" % (i + 1)) if a == 1 else (("包廂%d" % (i + 1)) if a == 2 else "外帶%d" % (i + 1))))
            no += 1
    checks, heads, items, invoices, mchecks, vcards, elog = [], [], [], [], [], [], []
    matrpt, matio, prodrpt, prodi, tki = [], [], [], [], []
    inv_serial = 10000000 + 2500 * idx
    track = ["AB", "CD", "EF"][idx]
    days = list(month_days())
    last_day = days[-1]

    def stamp(d, h, mi):
        """The time stamp "hh:mm" of day d; on the open day of a demo month the
        moment of the day it stands for that has passed when the demo starts."""
        t = ts(d, h, mi)
        return ds(d) + " " + open_day.time(t[11:19], (h, mi)) if real and d == last_day else t

    # What is left of each shop-made dessert at the end of the day before.
    left_over = {}
    # A demo month's book stock of each material and its largest day's use so far.
    book, peak_use = {}, {}
    # A few closed days before the open one the first store billed at its second
    # register, "WS01" (station number 02), which the entertainment-tax and
    # room-charge statements cover: checks, orders and invoices of those days.
    ws_days = set(days[-5:-1]) if idx == 0 else set()
    open_tables = {}
    for d in days:
        posid = "WS01" if real and d in ws_days else "01"
        station = 2 if posid == "WS01" else 1
        weekend = d.weekday() >= 5
        n_checks = rnd.randint(22, 30) + (8 if weekend else 0)
        if d == last_day:
            n_checks = 14  # the last day is still open: part of its orders are not billed yet
        day_sum = dict(cust=0, amt=0, serv=0, disc=0, check=0, cash=0, card=0, sign=0, ppay=0, other=0)
        ws_invoices = 0
        sold_today = {}  # item name -> quantity on the day's order lines
        if real:
            # A shop numbers its checks, orders and invoices as the day goes on:
            # the day's tables are seated in the order of their numbers, and each
            # bill comes an hour after its seating.
            seatings = sorted((rnd.choice(HOURS), rnd.randint(0, 59), rnd.randint(0, 59)) for _ in range(n_checks))
        for k in range(n_checks):
            if real:
                h, mi, sec = seatings[k]
            else:
                h = rnd.choice(HOURS)
                mi = rnd.randint(0, 59)
                sec = rnd.randint(0, 59)
            seat_t = ts(d, h, mi, sec)
            still_open = d == last_day and k >= 10
            if real and still_open and k - 10 < len(AREAS):
                # The last tables seated are still eating, one in each area (the hall,
                # the rooms, the take-out counter), so every area of the seat map has
                # an open order whatever the day.
                tno, area, tname = rnd.choice([t for t in tables if t[1] == AREAS[k - 10][0]])
            else:
                tno, area, tname = rnd.choice(tables)
            cust = 0 if area == 90 else rnd.randint(1, 8 if area == 2 else 4)
            checkno = "%s%02d%04d" % (d.strftime("%y%m%d"), station, k + 1)
            orderpid = "%s%03d" % (d.strftime("%m%d"), k + 1)
            # The open business day of a demo month: nothing of it is closed yet
            # (no business date), and everything happened before the demo started.
            day_open = real and d == last_day
            lines = []
            for li in range(rnd.randint(2, 6) if cust else rnd.randint(1, 3)):
                n, ino, code, name, price, port = rnd.choice(flat)
                qty = rnd.choice([1, 1, 1, 2, 2, 3]) if name != "白飯" else max(1, cust)
                lines.append((n, ino, code, name, price, port, qty))
                sold_today[name] = sold_today.get(name, 0) + qty
            amt = sum(l[4] * l[6] for l in lines)
            service = 0 if area == 90 else round(amt * (0.2 if area == 2 else 0.1))
            discount = 0 if rnd.random() > 0.08 else 50
            total = amt + service - discount
            opdate = None if still_open or day_open else ds(d)
            billtime = "" if still_open else "%02d:%02d:%02d" % (min(h + 1, 23), mi, sec if real else rnd.randint(0, 59))
            bill_model = billtime  # the open day's bill in the model of the day
            if day_open:
                seat_t = ds(d) + " " + open_day.time(seat_t[11:19], ("seated", k))
                billtime = open_day.time(billtime, ("billed", k)) if billtime else ""
            ordertime = seat_t[11:19]
            server = rnd.choice(servers)
            # One cashier keys the order and bills it: the order, the check, its
            # invoices and its card transaction name the same operator.
            cashier = rnd.choice(cashiers)
            heads.append((opdate, ds(d), orderpid, area, tno, tname, 1, "" if still_open else checkno, cust, amt,
                          billtime, cashier, server, posid, "", seat_t, seat_t))
            for li, (n, ino, code, name, price, port, qty) in enumerate(lines, 1):
                # the line's department: in a demo month the item's kitchen station,
                # the code the department list (code type KPType) names
                kp = port if real else ("K" + port if port.startswith("K") else "AK")
                # the shop-made desserts are sold untaxed ('NT' lines)
                items.append((opdate, ds(d), orderpid, ordertime, li, n, ino, code, name, "NT" if n == 5 else "I", 1, "例", price, qty,
                              price * qty, "外帶" if area == 90 else "", port, kp, "Y", "Y", "", server,
                              "" if still_open else checkno, sid, posid, "", "", seat_t, tname, 1))
            if still_open:
                open_tables[tname] = open_tables.get(tname, 0) + 1
                continue
            deduct, card_kind = 0, ""
            if real:
                # A member card shown at the bill either pays part of it from its
                # stored value (the check's deduction) or earns points on it.
                custno = rnd.choice(CUSTOMERS)[0] if rnd.random() < 0.05 else ""
                vip = "V%04d" % rnd.randint(1, 5) if rnd.random() < 0.1 else ""
                if vip:
                    card_kind = rnd.choice(["抵扣", "加點"])
                    deduct = min(500, (total // 2) // 10 * 10) if card_kind == "抵扣" else 0
                    card_kind = card_kind if deduct or card_kind == "加點" else "加點"
            due = total - deduct  # the check amount: what is paid and invoiced
            pay = rnd.random()
            paytype, cash, p1, p2, p3 = "0", due, 0, 0, 0
            if pay < 0.35:
                paytype, cash, p1 = "1", 0, due
            elif pay < 0.40:
                paytype, cash, p2 = "2", 0, due
            elif pay < 0.42:
                paytype, cash, p3 = "3", 0, due
            if paytype == "0" and due > 100 and rnd_inv.random() < 0.06:
                # split payment: part by card, the rest in cash
                paytype, p1 = "X", (due * 6 // 10) // 10 * 10
                cash = due - p1
            if discount and not real:
                # the discount as an 'IA' line of the check
                items.append((opdate, ds(d), orderpid, ordertime, len(lines) + 1, 9, 0, "IA", "折扣", "IA", 1, "例",
                              -discount, 1, -discount, "", "", "", "", "", "", server, checkno, sid, posid, "", "", seat_t, tname, 1))
            bill_t = "%s %s" % (ds(d), billtime)
            if not real:
                custno = rnd.choice(CUSTOMERS)[0] if rnd.random() < 0.05 else ""
                vip = "V%04d" % rnd.randint(1, 5) if rnd.random() < 0.1 else ""
                # The November month keeps its draws: its check's own draw names the cashier.
                cashier = rnd.choice(cashiers)
                heads[-1] = heads[-1][:11] + (cashier,) + heads[-1][12:]
            # The shift is the one of the bill's time: the early one before 16:00.
            early = billtime < "16:00:00"
            checks.append((opdate, ds(d), "1" if early else "2", "早班" if early else "晚班", checkno, billtime, cust, amt,
                           service, 0, discount, deduct, due, cash, paytype, p1, p2, p3, 0, custno, vip, server,
                           cashier, "", posid, "", bill_t, bill_t))
            inv_serial += 1
            invno = "%s%08d" % (track, inv_serial)
            void = rnd.random() < 0.02
            # a company buyer's number, never the seller's own
            bno = BUYER_NOS[inv_serial % len(BUYER_NOS)] if rnd.random() < 0.04 else ""
            roc = "%03d%02d" % (d.year - 1911, d.month + (d.month % 2))  # the two-month invoice period
            # a card payment's remark: "C/N:" and the card's last digits
            remark = (("C/N:" if real else "C/") + "%04d" % rnd.randint(0, 9999)) if paytype == "1" else ""
            if paytype == "X":
                remark = "複式付款"
            if real and posid == "WS01":
                # one invoice a day of the second register is voided
                ws_invoices += 1
                void = void or ws_invoices == 3
            elif not real and idx == 0 and d in ws_days:
                remark = remark.replace("C/", "C/N:") if remark.startswith("C/") else remark
                ws_invoices += 1
                void = void or ws_invoices == 3
            cardtype = "VMJ"[inv_serial % 3] if paytype == "1" else ""
            inv_posid = "WS01" if not real and d in ws_days else posid
            if not real:
                rnd.choice(cashiers)  # the November month keeps its draws
            invoices.append((opdate, ds(d), roc, invno, "07", bno, checkno, service, due, cardtype,
                             remark, cashier, inv_posid, "X" if void else "", bill_t, bill_t, sid))
            elog.append((ds(d), checkno, invno, bno, 1, "M|%s|%s|%s|%d" % (invno, ds(d), bno or "0000000000", due), bill_t))
            if void and real:
                # The sale stands: the invoice issued in place of the voided one,
                # the next number of the roll, a minute later.
                inv_serial += 1
                invno = "%s%08d" % (track, inv_serial)
                again_t = "%s %s" % (ds(d), open_day.time(OpenDay.later(bill_model, 60), ("issued again", k)) if day_open else
                                     (datetime.datetime.strptime(billtime, "%H:%M:%S")
                                      + datetime.timedelta(minutes=1)).strftime("%H:%M:%S"))
                invoices.append((opdate, ds(d), roc, invno, "07", bno, checkno, service, due, cardtype,
                                 remark, invoices[-1][11], posid, "", again_t, again_t, sid))
                elog.append((ds(d), checkno, invno, bno, 1, "M|%s|%s|%s|%d" % (invno, ds(d), bno or "0000000000", due),
                             again_t))
            if vip and real:
                # the card is the member number the check names; the deduction is the check's
                card, typ, amt_v = vip, card_kind, deduct
                pts = due // 100 if typ == "加點" else 0
                bal = rnd.randint(1000, 5000)
            elif vip:
                card = "8888%06d" % int(vip[1:])
                typ = rnd.choice(["抵扣", "加值", "加點"])
                amt_v = 500 if typ != "加點" else 0
                pts = 0 if typ != "加點" else total // 100
                bal = rnd.randint(1000, 5000)
            if vip:
                if not real:
                    rnd.choice(cashiers)  # the November month keeps its draws
                vcards.append((sid, typ, card, ds(d), amt_v, pts, checkno, posid, cashier,
                               "卡片餘額%d,%s" % (bal, CHAIN), bill_t))
            day_sum["cust"] += cust
            day_sum["amt"] += amt
            day_sum["serv"] += service
            day_sum["disc"] += discount + deduct
            day_sum["check"] += due
            day_sum["cash"] += cash
            day_sum["card"] += p1  # a split payment's card part too
            day_sum["sign"] += p2
            day_sum["ppay"] += p3
        if d != last_day:
            # The day's close: the order amount holds items and service, the discount
            # what the checks took off (a card's stored value once, as the checks
            # count it), so order amount + tax - discount is the checks' amount and
            # the sum of the pay columns.
            close_t = ts(d, 22, 30)
            mchecks.append((ds(d), rnd.choice(cashiers), day_sum["cust"], day_sum["amt"] + day_sum["serv"], day_sum["serv"],
                            0, day_sum["disc"], day_sum["check"], day_sum["cash"], day_sum["card"], day_sum["sign"],
                            day_sum["ppay"], 0, "",
                            posid, close_t, close_t))
        # stock: a count every Monday, goods in every other day
        if real:
            # A demo month's materials follow the books: what the day's sales use
            # (the usage list) goes out, goods come in the morning of any day but
            # the count day whenever the stock falls below three days' use, and a
            # Monday's count (after closing) finds what the books hold. The open
            # day is not closed yet: an open Monday has no count.
            for mno, mname, _ in MATERIALS:
                used = sum(u * sold_today.get(item, 0) for m, item, u in USAGE if m == mname)
                peak_use[mname] = max(peak_use.get(mname, 0), used)
                if mname not in book:
                    book[mname] = float(rnd.randint(20, 60))
                if d.weekday() != 0 and book[mname] - used < 3 * peak_use[mname]:
                    came, back = rnd.randint(5, 20), rnd.choice([0, 0, 1])
                    came = max(came, math.ceil(3 * peak_use[mname] + used - book[mname]) + back)
                    matio.append(("IO%s%s" % (d.strftime("%m%d"), mno[1:]), ds(d), mname, came, 0, back, "",
                                  stamp(d, 10, 0)))
                    book[mname] += came - back
                book[mname] = round(book[mname] - used, 2)
                if d.weekday() == 0 and d != last_day:
                    matrpt.append((ds(d), "A", stamp(d, 22, 10)[11:16], mno, mname, book[mname], 0, stamp(d, 22, 10)))
        elif d.weekday() == 0:
            for mno, mname, _ in MATERIALS:
                matrpt.append((ds(d), "A", stamp(d, 22, 10)[11:16], mno, mname, rnd.randint(5, 60), 0, stamp(d, 22, 10)))
        if d.day % 2 == 1 and not real:
            for mno, mname, _ in MATERIALS[:5]:
                matio.append(("IO%s%s" % (d.strftime("%m%d"), mno[1:]), ds(d), mname, rnd.randint(5, 20), 0,
                              rnd.choice([0, 0, 1]), "", stamp(d, 10, 0)))
        # production of the desserts made in the shop
        for _, _, _, name, price, _ in [f for f in flat if f[0] == 5]:
            made = rnd.randint(20, 40)
            sold = rnd.randint(10, made)
            opening = 0
            if real:
                # A demo month's list agrees with its sales: sold is what the day's
                # order lines sold; the shop tops up what was left the day before
                # to the day's plan (the first draw), and to at least what it sold.
                opening = left_over.get(name, 0)
                sold = sold_today.get(name, 0)
                made = max(made - opening, sold - opening, 0)
                left_over[name] = opening + made - sold
            on_hand = opening + made - sold
            # The list is written when the day is closed: the open day has none
            # yet, so the stock pages count from the day before's 庫存量.
            if not (real and d == last_day):
                prodrpt.append((ds(d), name, opening, made, 0, 0, 0, 0, 0, sold, on_hand, on_hand * price, 0, "",
                                stamp(d, 22, 0), stamp(d, 22, 0)))
            if made or not real:
                prodi.append((ds(d), ds(d), name, 1, made, "Y", "Y", "", stamp(d, 9, 30)))
        if d.day % 7 == 3:
            # A meal voucher taken at the day's last bill; in a demo month it is
            # recorded with that bill.
            tki.append(("TK%s%03d" % (d.strftime("%m%d"), 1), ds(d), checks[-1][4] if checks else "", sid, "餐券",
                        1, 500, checks[-1][26] if real else stamp(d, 12, 0)))
    if idx == 1:
        # The central store recounted its last count (flag "D"), so the stock page
        # shows a count whose time label is hidden. No random draw: the other rows stay.
        last_count = matrpt[-1][0]
        # In a demo month the recount is made that night, after the day's sales.
        at = stamp(datetime.datetime.strptime(last_count, "%Y/%m/%d").date(), 23, 40) if real else stamp(last_day, 23, 40)
        matrpt += [(r[0], "D", at[11:16], r[3], r[4], max(0, r[5] - 1), 0, at)
                   for r in matrpt if r[0] == last_count and r[1] == "A"]
    if real:
        # One roll of invoice numbers is used up in the order of time: an invoice
        # issued in place of a voided one a minute later may come after the next
        # bill's, so the numbers go to the invoices by their time.
        numbers = sorted(v[3] for v in invoices)
        invoices.sort(key=lambda v: v[14])  # stable: one moment keeps its order
        renumber = {v[3]: n for v, n in zip(invoices, numbers)}
        invoices = [v[:3] + (renumber[v[3]],) + v[4:] for v in invoices]
        elog = sorted(((e[0], e[1], renumber[e[2]]) + e[3:5] + (e[5].replace("M|%s|" % e[2], "M|%s|" % renumber[e[2]], 1),)
                       + e[6:] for e in elog), key=lambda e: (e[6], e[2]))
    s = Sql("one month of the POS records of %s (%s)" % (sid, sno))
    s.rows("OCHECK", ["OPDate", "CheckDate", "ShiftID", "ShiftName", "CheckNo", "BillTime", "CustTotal", "OrderAmt", "Service",
                      "Tax", "Discount", "DeductAmt", "CheckAmt", "CashAmt", "PayType", "PayAmt1", "PayAmt2", "PayAmt3",
                      "PayAmt4", "CustNo", "VIPNo", "ServID", "UserID", "Remark", "POSID", "DelMark", "FileDate", "UpdDate"], checks)
    s.rows("ORDERH", ["OPDate", "OrderDate", "OrderPID", "AreaNo", "TblNo", "TblName", "TblSeq", "CheckNo", "CustTotal",
                      "OrderAmt", "BillTime", "UserID", "ServID", "POSID", "Remark", "FileDate", "UpdDate"], heads)
    s.rows("ORDERI", ["OPDate", "OrderDate", "OrderPID", "OrderTime", "ListNo", "TypeNo", "ItemNo", "ItemCode", "ItemName",
                      "ItemType", "PriceType", "PriceCap", "Price", "Qty", "Amt", "ServType", "KPort", "RefKPType", "KPMark",
                      "KSMark", "KPortSlipNo", "OrderUserID", "RefCheckNo", "StoreID", "POSID", "Remark", "DelMark",
                      "FileDate", "TblName", "TblSeq"], items)
    s.rows("M_CHECK", ["OPDate", "UserID", "CustTotal", "OrderAmt", "Service", "Tax", "Discount", "CheckAmt", "CashAmt",
                       "CardAmt", "SignAmt", "PPayAmt", "OtherAmt", "Remark", "POSID", "FileDate", "UpdDate"], mchecks)
    s.rows("INVOICE", ["OPDate", "InvDate", "InvMonth", "InvNo", "InvType", "BNo", "CheckNo", "SCharge", "InvAmt",
                       "CardType", "Remark", "UserID", "POSID", "DelMark", "FileDate", "UpdDate", "StoreID"], invoices)
    s.rows("InvELog", ["LogDate", "CheckNo", "InvNo", "BNo", "ListNo", "LineText", "FileDate"], elog)
    s.rows("vcardlog", ["TxnDept", "TxnType", "CardNo", "TxnDate", "TxnAmt", "TxnPoint", "RefCheckNo", "POSID", "UserID",
                        "Remark", "FileDate"], vcards)
    s.rows("TK_I", ["TKNo", "TKDateS", "TKRemark", "StoreID", "ItemName", "Qty", "Amt", "FileDate"], tki)
    s.rows("matrpt", ["SCDate", "SCFlag", "SCTime", "MatNo", "MatName", "SCQty", "UQty1", "FileDate"], matrpt)
    s.rows("matio", ["MatIONo", "OPDate", "MatName", "InQty", "SInQty", "SOutQty", "Remark", "FileDate"], matio)
    s.rows("prodrpt", ["ProdDate", "ItemName", "BBQty", "Qty", "InQty", "OutQty", "GQty", "TQty", "ODQty", "SaleQty",
                       "PCQty", "PCAmt", "AdjustQty", "Remark", "FileDate", "UpdDate"], prodrpt)
    s.rows("prodI", ["OPDate", "ProdDate", "ItemName", "PriceType", "Qty", "KPMark", "KSMark", "Remark", "FileDate"], prodi)
    # The seat map's table states: the number of open orders of a table, and one
    # free table of the hall booked for the evening (state -1 with its note).
    for tname in sorted(open_tables):
        s.parts.append("UPDATE TBLINFO SET SeqCount = %d WHERE TblName = %s;" % (open_tables[tname], q(tname)))
    booked = next(t[2] for t in reversed(tables) if t[1] == 1 and t[2] not in open_tables)
    at = "18:30"
    if real:
        # The booking lies ahead of the moment the demo starts: 18:30, or the first
        # half hour at least half an hour after the start while tables are still
        # seated (up to 21:00); later in the night no table is booked any more.
        at = next(("%02d:%02d" % (m // 60, m % 60) for m in range(18 * 60 + 30, 21 * 60 + 1, 30) if m * 60 >= AT + 1800),
                  None)
    if at:
        s.parts.append("UPDATE TBLINFO SET SeqCount = -1, Remark = %s WHERE TblName = %s;" % (q("訂位 " + at), q(booked)))
    if real:
        # Only the desserts are made ahead and kept in stock; every other dish is
        # cooked to order (or bought in as material), so the stock pages pass it over.
        cooked = [f[3] for f in flat if f[0] != 5]
        s.parts.append("UPDATE MENUITEM SET KPType = 'NI' WHERE ItemName IN (%s);" % ", ".join(q(n) for n in cooked))
        # The desserts are sold untaxed, so the menu says so as their order lines do
        # (the sales declaration reads the menu, the invoice lists the order lines).
        desserts = [f[3] for f in flat if f[0] == 5]
        s.parts.append("UPDATE MENUITEM SET ItemType = 'NT' WHERE ItemName IN (%s);" % ", ".join(q(n) for n in desserts))
    return s.text()


def write(name, text, folder=HERE):
    path = os.path.join(folder, name)
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    os.replace(tmp, path)


def main():
    global END, AT
    args = sys.argv[1:]
    if args:
        if len(args) not in (4, 6) or args[0] != "--end" or args[2] != "--out" or (len(args) == 6 and args[4] != "--at"):
            sys.exit("usage: gen_demo.py [--end YYYY/MM/DD --out DIR [--at hh:mm:ss]]")
        try:
            END = datetime.datetime.strptime(args[1], "%Y/%m/%d").date()
        except ValueError:
            sys.exit("gen_demo.py: not a date: %s" % args[1])
        # The open day's records lie before the moment the demo starts: now on
        # the end day, the day's end for a past one, or the time --at gives.
        now = datetime.datetime.now()
        if len(args) == 6:
            try:
                at = datetime.datetime.strptime(args[5], "%H:%M:%S").time()
            except ValueError:
                sys.exit("gen_demo.py: not a time: %s" % args[5])
        elif END == now.date():
            at = now.time()
        else:
            at = datetime.time(23, 59, 59)
        AT = at.hour * 3600 + at.minute * 60 + at.second
        os.makedirs(args[3], exist_ok=True)
        for i, st in enumerate(STORES):
            write("demo_%s.sql" % st[1], demo_store(i), args[3])
        return
    write("schema_sqlite.sql", ddl("sqlite"))
    write("schema_pg.sql", ddl("pg"))
    write("seed_base.sql", seed_base())
    write("seed_hq.sql", seed_hq())
    write("seed_system.sql", seed_system())
    for i, st in enumerate(STORES):
        write("demo_%s.sql" % st[1], demo_store(i))


if __name__ == "__main__":
    main()

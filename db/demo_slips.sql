-- Open orders for the slips of the receipt window (the demo and the tests); the order key is the table name "-" sequence.
-- A5-2   area 30 table 5: take-out items among seated ones, two batches, an
--        add-on, a set part with a price caption, "外帶" remarks, a 10-character name.
-- 外送01-3 delivery table, its head remark the customer number C0002.
-- 外送02-1 delivery table whose customer number has no row.
-- 王小明-1 area 95: the customer is found by name (no Tel1: its mobile).
-- B9-1   an order head without items.
-- W8-1, W9-1 two orders of the open bill W0001 (paid at 19:45:10, discount and
--        added item), for the 4x8 order slip and bill: a set part with a price
--        caption, add-ons with and without an amount.
-- The script can run again: it first drops the rows it adds.
DELETE FROM OCHECK WHERE CheckNo = 'W0001';
DELETE FROM ORDERI WHERE OrderPID IN ('A5-2', '外送01-3', '外送02-1', '王小明-1', 'B9-1', 'W8-1', 'W9-1');
DELETE FROM ORDERH WHERE OrderPID IN ('A5-2', '外送01-3', '外送02-1', '王小明-1', 'B9-1', 'W8-1', 'W9-1');
DELETE FROM Cust WHERE CustNo = 'C0091';
INSERT INTO Cust (CustNo, CustName, Tel1, Mobile, BillAddr1, BillAddr2, Remark1) VALUES
('C0091', '王小明', '', '0911-000-111', '台北市中山區南京東路二段1號', '3樓', '請按電鈴');
UPDATE Cust SET Remark1 = '大樓管理室代收' WHERE CustNo = 'C0002';
INSERT INTO ORDERH (OPDate, OrderDate, OrderPID, AreaNo, TblNo, TblName, TblSeq, CheckNo, CustTotal, OrderAmt, BillTime, UserID, ServID, Remark, FileDate) VALUES
(NULL, '2026/11/30', 'A5-2', 30, 5, 'A5', 2, '', 3, 0, NULL, '王大同', 'S01', '', '2026/11/30 18:00:00'),
(NULL, '2026/11/30', '外送01-3', 1, 0, '外送01', 3, '', 0, 0, NULL, 'U01', 'S01', 'C0002', '2026/11/30 18:10:00'),
(NULL, '2026/11/30', '外送02-1', 1, 0, '外送02', 1, '', 0, 0, NULL, 'U01', 'S01', 'C9999', '2026/11/30 18:20:00'),
(NULL, '2026/11/30', '王小明-1', 95, 1, '王小明', 1, '', 2, 0, '2026/11/30 18:35', 'U02', 'S01', '', '2026/11/30 18:30:00'),
(NULL, '2026/11/30', 'B9-1', 30, 9, 'B9', 1, '', 2, 0, NULL, 'U01', 'S01', '', '2026/11/30 18:40:00');
INSERT INTO ORDERI (OPDate, OrderDate, OrderPID, OrderTime, ListNo, TypeNo, ItemCode, ItemName, ItemType, PriceCap, Price, Qty, Amt, ServType, KPort, RefKPType, KPMark, OrderUserID, StoreID, Remark, FileDate) VALUES
(NULL, '2026/11/30', 'A5-2', '18:01:00', 1, 1, '101', '宮保雞丁', 'I', '例', 220, 1, 220, '', 'K1', 'K1', '', 'U01', 'S01', '', '2026/11/30 18:01:00'),
(NULL, '2026/11/30', 'A5-2', '18:01:00', 2, 1, '102', '三杯雞', 'I', '大', 390, 1, 390, '外帶', 'K1', 'K1', '', 'U01', 'S01', '外帶', '2026/11/30 18:01:01'),
(NULL, '2026/11/30', 'A5-2', '18:05:30', 3, 2, '201', '酸辣湯', 'I', '', 120, 2, 240, '外帶', 'K2', 'K2', '', 'U01', 'S01', '少辣外帶', '2026/11/30 18:05:30'),
(NULL, '2026/11/30', 'A5-2', '18:05:30', 4, 9, 'A01', '加辣', 'A1', '', 5, 1, 5, '外帶', 'K2', 'K2', '', 'U01', 'S01', '', '2026/11/30 18:05:31'),
(NULL, '2026/11/30', 'A5-2', '18:05:30', 5, 3, 'S01', '套餐飲料', 'SX', '大', 0, 1, 0, '外賣', 'B1', 'B9', '', 'U01', 'S01', '', '2026/11/30 18:05:32'),
(NULL, '2026/11/30', 'A5-2', '18:05:30', 6, 7, '709', '老饕私房紅燒獅子頭鍋', 'I', '', 380.5, 1, 380.5, '外送', 'K1', 'K1', '', 'U01', 'S01', '', '2026/11/30 18:05:33'),
(NULL, '2026/11/30', 'A5-2', '18:05:30', 7, 2, '201', '酸辣湯', 'I', '', 120, 1, 120, '外帶', 'K2', 'K2', '', 'U01', 'S01', '少辣外帶', '2026/11/30 18:05:34'),
(NULL, '2026/11/30', '外送01-3', '18:11:00', 1, 1, '103', '蒼蠅頭', 'I', '', 180, 2, 360, '外送', 'K1', 'K1', '', 'U01', 'S01', '', '2026/11/30 18:11:00'),
(NULL, '2026/11/30', '外送02-1', '18:21:00', 1, 2, '202', '蛤蜊絲瓜湯', 'I', '', 160, 1, 160, '外送', 'K2', 'K2', '', 'U01', 'S01', '', '2026/11/30 18:21:00'),
(NULL, '2026/11/30', '王小明-1', '18:31:00', 1, 1, '104', '鳳梨蝦球', 'I', '', 320, 1, 320, '', 'K1', 'K1', '', 'U02', 'S01', '', '2026/11/30 18:31:00'),
(NULL, '2026/11/30', '王小明-1', '18:31:00', 2, 1, '105', '炒水蓮', 'I', '', 150, 1, 150, '', 'K1', 'K1', '', 'U02', 'S01', '', '2026/11/30 18:31:01');
INSERT INTO ORDERH (OPDate, OrderDate, OrderPID, AreaNo, TblNo, TblName, TblSeq, CheckNo, CustTotal, OrderAmt, BillTime, UserID, ServID, Remark, FileDate) VALUES
(NULL, '2026/11/30', 'W8-1', 1, 8, 'W8', 1, 'W0001', 4, 750, NULL, 'U01', 'S01', '', '2026/11/30 19:00:00'),
(NULL, '2026/11/30', 'W9-1', 1, 9, 'W9', 1, 'W0001', 2, 420, NULL, 'U02', 'S01', '', '2026/11/30 19:08:00');
INSERT INTO ORDERI (OPDate, OrderDate, OrderPID, OrderTime, ListNo, TypeNo, ItemCode, ItemName, ItemType, PriceCap, Price, Qty, Amt, ServType, KPort, RefKPType, KPMark, OrderUserID, StoreID, RefCheckNo, Remark, FileDate) VALUES
(NULL, '2026/11/30', 'W8-1', '19:02:00', 1, 1, '110', '紅燒牛肉麵', 'I', '', 180, 2, 360, '', 'K1', 'K1', '', 'U01', 'S01', 'W0001', '', '2026/11/30 19:02:00'),
(NULL, '2026/11/30', 'W8-1', '19:02:00', 2, 3, 'S10', '商業套餐', 'S1', '', 250, 1, 250, '', 'K1', 'K1', '', 'U01', 'S01', 'W0001', '', '2026/11/30 19:02:01'),
(NULL, '2026/11/30', 'W8-1', '19:02:00', 3, 3, 'S11', '例湯', 'S2', '小', 0, 1, 0, '', 'K1', 'K1', '', 'U01', 'S01', 'W0001', '', '2026/11/30 19:02:02'),
(NULL, '2026/11/30', 'W8-1', '19:02:00', 4, 9, 'A10', '加麵', 'A1', '', 20, 1, 20, '', 'K1', 'K1', '', 'U01', 'S01', 'W0001', '', '2026/11/30 19:02:03'),
(NULL, '2026/11/30', 'W8-1', '19:02:00', 5, 9, 'A11', '加辣', 'A1', '', 0, 1, 0, '', 'K1', 'K1', '', 'U01', 'S01', 'W0001', '少辣', '2026/11/30 19:02:04'),
(NULL, '2026/11/30', 'W8-1', '19:02:00', 6, 5, '510', '珍珠奶茶', 'I', '大', 60, 2, 120, '', 'B1', 'B', '', 'U01', 'S01', 'W0001', '去冰', '2026/11/30 19:02:05'),
(NULL, '2026/11/30', 'W9-1', '19:10:00', 1, 1, '111', '鹽酥雞', 'I', '', 150, 1, 150, '', 'K1', 'K1', '', 'U02', 'S01', 'W0001', '', '2026/11/30 19:10:00'),
(NULL, '2026/11/30', 'W9-1', '19:10:00', 2, 5, '511', '台灣啤酒', 'I', '', 90, 3, 270, '', 'B1', 'B', '', 'U02', 'S01', 'W0001', '', '2026/11/30 19:10:01');
INSERT INTO OCHECK (OPDate, CheckDate, ShiftID, ShiftName, CheckNo, BillTime, CustTotal, OrderAmt, Service, Tax, Discount, DeductAmt, CheckAmt, CashAmt, PayType, PayAmt1, PayAmt2, PayAmt3, PayAmt4, CustNo, VIPNo, ServID, UserID, Remark, POSID, DelMark, FileDate, UpdDate) VALUES
(NULL, '2026/11/30', '2', '晚班', 'W0001', '19:45:10', 4, 1170, 117, 30, 50, 0, 1267, 1267, '1', 1267, 0, 0, 0, '', '', 'S01', 'U01', '', '01', '', '2026/11/30 19:45:10', '2026/11/30 19:45:10');

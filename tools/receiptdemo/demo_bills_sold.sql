-- The demo's bills as a shop would have them, over the bill fixture (db/demo_bills.sql,
-- which the tests keep as it is). Run at every start of the demo; it changes nothing twice.
-- Every order's item lines add up to its order amount and the bill's to the bill's;
-- the stored-value deduction of 261130-9001 is recorded once, in DeductAmt (the card's
-- log holds the card side), not also as 'IA' lines; the invoices still valid cover the
-- bill, the voided one followed by the one issued in its place; card remarks "C/N:".
DELETE FROM ORDERI WHERE RefCheckNo = '261130-9001' AND ItemType = 'IA';
UPDATE ORDERH SET OrderAmt = (SELECT Sum(i.Amt) FROM ORDERI i WHERE i.OrderPID = ORDERH.OrderPID AND i.RefCheckNo = ORDERH.CheckNo)
 WHERE CheckNo IN ('261130-9001', '2611309002', '261130-9003', '261130-9004');
UPDATE OCHECK SET OrderAmt = (SELECT Sum(h.OrderAmt) FROM ORDERH h WHERE h.CheckNo = OCHECK.CheckNo)
 WHERE CheckNo IN ('261130-9001', '2611309002', '261130-9003', '261130-9004');
-- 261130-9001: 2175 + 200 service + 50 tax - 100 discount - 300 stored value = 2025, 500 in cash.
UPDATE OCHECK SET CheckAmt = 2025, CashAmt = 500, PayAmt1 = 1525 WHERE CheckNo = '261130-9001';
UPDATE INVOICE SET CardType = '' WHERE InvNo = 'AB12345679';
UPDATE INVOICE SET Remark = 'C/N:9876', DelMark = 'X' WHERE InvNo = 'AB12345680';
UPDATE INVOICE SET InvAmt = 525, CardType = 'VISA', Remark = 'C/N:9876', DelMark = '' WHERE InvNo = 'AB12345681';
-- 2611309002 (not settled): its priced lines.
UPDATE OCHECK SET CheckAmt = OrderAmt WHERE CheckNo = '2611309002';
-- 261130-9003: 5760 + 576 service (10 %) + 20 tax - 100 discount, all on the company.
UPDATE OCHECK SET Service = 576, CheckAmt = 6256, PayAmt3 = 6256 WHERE CheckNo = '261130-9003';
-- The caption of the stored-value line.
DELETE FROM xxPARAM WHERE ParamID = 'DeductCap';
INSERT INTO xxPARAM (ParamID, ParamValue, ParamName) VALUES ('DeductCap', '儲值扣款', '儲值扣款標題');

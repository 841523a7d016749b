-- Demo head office, more of it: stores in several zones (one closed), their
-- rights for the QV71 tools, and menu types and items for the menu picker.
-- Loaded after seed_hq.sql and the demo month.
INSERT INTO store (StoreID, StoreNo, ZoneNo, ZoneName, ListNo, IPAddr, Remark, Tel, Addr, FileDate) VALUES
('台北南京店', 'S04', '01', '北區', 2, '127.0.0.1', '8527', '02-2511-3030', '台北市中山區南京東路二段120號', '2026/10/02 09:00:00'),
('新北板橋店', 'S05', '01', '北區', 3, '127.0.0.1', '8527', '02-2960-7788', '新北市板橋區文化路一段188號', '2026/10/02 09:00:00'),
('台中逢甲店', 'S06', '02', '中區', 2, '127.0.0.1', '8527', '04-2451-6262', '台中市西屯區文華路100號', '2026/10/02 09:00:00'),
('台南安平店', 'S07', '03', '南區', 2, '127.0.0.1', '8527', '06-299-1155', '台南市安平區安平路500號', '2026/10/02 09:00:00'),
('桃園中壢店', 'S08', 'XXX', '已結束營業', 1, '127.0.0.1', '8527', '03-425-0099', '桃園市中壢區中正路300號', '2026/10/02 09:00:00');
-- CFlag 'Y' hides a store from a group; a store without rows, or with any
-- other flag, is seen. Rows of other applications do not count for QV71.
INSERT INTO StoreRight (StoreID, APID, GrpID, CFlag) VALUES
('台北南京店', 'QV71', '01', 'N'),
('台北南京店', 'QV71', '02', 'N'),
('台北南京店', 'QV71', '03', 'N'),
('台北南京店', 'QV71', '04', 'N'),
('台北南京店', 'QV3', '01', 'Y'),
('新北板橋店', 'QV71', '01', 'N'),
('新北板橋店', 'QV71', '02', 'N'),
('新北板橋店', 'QV71', '03', 'N'),
('新北板橋店', 'QV71', '04', 'Y'),
('台中逢甲店', 'QV71', '01', 'N'),
('台中逢甲店', 'QV71', '02', 'Y'),
('台中逢甲店', 'QV71', '03', 'N'),
('台中逢甲店', 'QV71', '04', ''),
('桃園中壢店', 'QV71', '01', 'N');
INSERT INTO MENUTYPE (TypeNo, TypeName, Remark, FileDate) VALUES
(6, '套餐', '含飲料', '2026/10/02 09:00:00'),
(7, '季節限定', '尚未上架', '2026/10/02 09:00:00');
INSERT INTO MENUITEM (TypeNo, ItemNo, ItemCode, ItemName, ItemType, KPType, KPort, Price1, Price2, Price3, PriceCap1, PriceCap2, PriceCap3, ImgFile, Remark, FileDate) VALUES
(6, 1, '601', '雙人套餐', 'S1', 'K', 'K1', 880, 0, 0, '套', '', '', 'set2.jpg', '兩菜一湯', '2026/10/02 09:00:00'),
(6, 2, '602', '四人套餐', 'S1', 'K', 'K1', 1680, 0, 0, '套', '', '', 'set4.jpg', '四菜一湯', '2026/10/02 09:00:00'),
(6, 3, '603', '商業午餐', 'S1', 'K', 'K2', 180, 0, 0, '套', '', '', '', '平日限定', '2026/10/02 09:00:00');

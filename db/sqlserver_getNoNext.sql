-- Document numbering on a SQL Server head-office database (HQDBType=SQL):
-- the procedure the program calls with a numbering code and key. The update
-- takes the row lock, so two callers never get the same number.
CREATE PROCEDURE getNoNext
    @pNoCode varchar(20), @pNoBy varchar(20),
    @pNoNext int OUTPUT, @pNoStr varchar(50) OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @now varchar(19) = CONVERT(varchar(10), GETDATE(), 111) + ' ' + CONVERT(varchar(8), GETDATE(), 108);
    BEGIN TRANSACTION;
    UPDATE xxNO WITH (UPDLOCK, HOLDLOCK)
       SET @pNoNext = NoNext, NoNext = NoNext + 1, UpdDate = @now
     WHERE NoCode = @pNoCode AND NoBy = @pNoBy;
    IF @@ROWCOUNT = 0
    BEGIN
        INSERT INTO xxNO (NoCode, NoBy, NoNext, FileDate, UpdDate) VALUES (@pNoCode, @pNoBy, 2, @now, @now);
        SET @pNoNext = 1;
    END
    COMMIT TRANSACTION;
    SET @pNoStr = @pNoBy + CASE WHEN @pNoNext > 999 THEN RIGHT('0000' + CAST(@pNoNext AS varchar(12)), CASE WHEN LEN(CAST(@pNoNext AS varchar(12))) > 4 THEN LEN(CAST(@pNoNext AS varchar(12))) ELSE 4 END)
                                ELSE '-' + RIGHT('000' + CAST(@pNoNext AS varchar(12)), 3) END;
END

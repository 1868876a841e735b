-- Test data for bench/backup_bench.sh, made by the server itself in the current database (which
-- holds the company schema): every column of a table gets a value that varies from row to row.
--   CALL dravn_fill(table, rows, text bytes, blob bytes)
-- Integers, floats (with decimals), dates and timestamps from the row number; VARCHARs filled to
-- about half their length, TEXT columns with about `text bytes` each, both with letters beyond
-- ASCII; blob columns with `blob bytes` of random bytes.
DROP PROCEDURE IF EXISTS dravn_fill;
DELIMITER //
CREATE PROCEDURE dravn_fill(IN t VARCHAR(64), IN n INT, IN text_bytes INT, IN blob_bytes INT)
BEGIN
    DECLARE chunks INT DEFAULT CEIL(blob_bytes / 1024);
    DECLARE random_blob TEXT DEFAULT 'RANDOM_BYTES(1024)';
    DECLARE k INT DEFAULT 1;
    WHILE k < chunks DO
        SET random_blob = CONCAT(random_blob, ',RANDOM_BYTES(1024)');
        SET k = k + 1;
    END WHILE;
    SET random_blob = CONCAT('LEFT(CONCAT(', random_blob, '),', blob_bytes, ')');
    SET SESSION group_concat_max_len = 1000000;
    SELECT CONCAT('INSERT INTO `', t, '` SELECT ', GROUP_CONCAT(
        CASE
            WHEN COLUMN_NAME = 'id' THEN 'seq'
            WHEN DATA_TYPE = 'tinyint' THEN 'seq % 100'
            WHEN DATA_TYPE IN ('smallint', 'mediumint', 'int', 'bigint') THEN
                CONCAT('(seq * ', ORDINAL_POSITION, ') % 1000003')
            WHEN DATA_TYPE IN ('float', 'double') THEN
                CONCAT('ROUND(((seq * ', ORDINAL_POSITION, ') % 10000000) / 100 - 12345, 2)')
            WHEN DATA_TYPE = 'date' THEN CONCAT('DATE''2020-01-01'' + INTERVAL ((seq + ', ORDINAL_POSITION, ') % 3000) DAY')
            WHEN DATA_TYPE IN ('timestamp', 'datetime') THEN 'FROM_UNIXTIME(1500000000 + seq * 97)'
            WHEN DATA_TYPE IN ('varchar', 'char') THEN
                CONCAT('LEFT(CONCAT(''', COLUMN_NAME, ' æøå '', seq, '' '', MD5(seq + ', ORDINAL_POSITION,
                       '), REPEAT(''ÆØÅ'', 40)), ', GREATEST(1, CHARACTER_MAXIMUM_LENGTH DIV 2), ')')
            WHEN DATA_TYPE IN ('text', 'mediumtext', 'longtext') THEN
                CONCAT('LEFT(CONCAT(''Notat € '', seq, '' '', REPEAT(CONCAT(MD5(seq + ', ORDINAL_POSITION,
                       '), '' ø ''), 40)), ', text_bytes, ')')
            WHEN DATA_TYPE IN ('tinyblob', 'blob', 'mediumblob', 'longblob') THEN
                IF(blob_bytes > 255 AND DATA_TYPE <> 'tinyblob' AND COLUMN_NAME IN ('document_data'),
                   random_blob, 'RANDOM_BYTES(100)')
            ELSE 'NULL'
        END ORDER BY ORDINAL_POSITION), ' FROM seq_1_to_', n)
    INTO @dravn_fill_sql
    FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = t;
    PREPARE s FROM @dravn_fill_sql;
    EXECUTE s;
    DEALLOCATE PREPARE s;
END //
DELIMITER ;

-- Bookkeeping of the stand-in database itself: the applied schema versions, Oracle's
-- one-row table dual and, on SQLite, the sequences.
CREATE TABLE erp_schema (
    version INTEGER NOT NULL PRIMARY KEY,
    applied VARCHAR(19) NOT NULL
);
CREATE TABLE dual (
    dummy VARCHAR(1)
);
INSERT INTO dual (dummy) VALUES ('X');
-- @sqlite
CREATE TABLE main.erp_sequence (
    name TEXT NOT NULL PRIMARY KEY,
    value INTEGER NOT NULL,
    increment INTEGER NOT NULL
);
-- @end

/* Stored prices (bzip2-compressed XML), price profiles and rounding rules.
   Formula and rounding amounts are kept as the manufacturer writes them. */

CREATE TABLE PRICE_XML (
  SERIES_COUNTER      INTEGER,
  ARTICLEID_COUNTER   INTEGER,
  XML                 BLOB SUB_TYPE 0
);
CREATE INDEX PRICE_XML_IDX1 ON PRICE_XML (SERIES_COUNTER, ARTICLEID_COUNTER);

CREATE TABLE PPR_PROFILE (
  MANU                VARCHAR(20),
  SERIES              VARCHAR(40),
  ARTICLE             VARCHAR(60),
  VARCODE             VARCHAR(255),
  COUNTRY             VARCHAR(20),
  SCURR               VARCHAR(10),
  SPRICE              VARCHAR(40)
);

CREATE TABLE PPR_FORMULA (
  FINDEX              VARCHAR(40),
  FACTOR              VARCHAR(40),
  ROUNDING            VARCHAR(40)
);

CREATE TABLE PPR_ROUNDING (
  RINDEX              VARCHAR(40),
  RMINIMUM            NUMERIC(18,4),
  RMAXIMUM            NUMERIC(18,4),
  RTYPE               VARCHAR(10),
  RPRECISION          VARCHAR(40),
  RADD_BEFORE         VARCHAR(40),
  RADD_AFTER          VARCHAR(40)
);

CREATE TABLE ROUNDING (
  SERIES_COUNTER      INTEGER,
  ROUNDINGID          VARCHAR(40),
  NUMBER              INTEGER,
  MINIMUM             VARCHAR(40),
  MAXIMUM             VARCHAR(40),
  TYPE                VARCHAR(10),
  RPRECISION          VARCHAR(40),
  ADDBEFORE           VARCHAR(40),
  ADDAFTER            VARCHAR(40)
);

-- Saved filter schemes and report formats of the stock reports, per user and report.
-- A scheme is one t_RptPlan row (its name and direct-entry mark) and one t_RptPlanEntry row
-- per dialog control. A save writes the control rows under a new FVersion and then points
-- the header at them with one statement, so a reader sees the old or the new scheme, whole.
CREATE TABLE IF NOT EXISTS t_RptPlan (
  FUserID   INTEGER NOT NULL,
  FRptID    INTEGER NOT NULL,
  FPlan     NVARCHAR(255) COLLATE TSQL NOT NULL,
  FVersion  INTEGER NOT NULL DEFAULT 0,
  FStatus   INTEGER NOT NULL DEFAULT 0,
  FSaveSeq  INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (FUserID, FRptID, FPlan)
);

CREATE TABLE IF NOT EXISTS t_RptPlanEntry (
  FUserID   INTEGER NOT NULL,
  FRptID    INTEGER NOT NULL,
  FPlan     NVARCHAR(255) COLLATE TSQL NOT NULL,
  FVersion  INTEGER NOT NULL,
  FIndex    INTEGER NOT NULL,
  FKey      NVARCHAR(80) COLLATE TSQL NOT NULL,
  FValue    NVARCHAR(255) COLLATE TSQL NULL,
  PRIMARY KEY (FUserID, FRptID, FPlan, FVersion, FKey)
);

CREATE TABLE IF NOT EXISTS t_RptFormat (
  FUserID   INTEGER NOT NULL,
  FRptID    INTEGER NOT NULL,
  FName     NVARCHAR(255) COLLATE TSQL NOT NULL,
  FFormat   NTEXT COLLATE TSQL NULL,
  PRIMARY KEY (FUserID, FRptID, FName)
);

-- Saved filter schemes and report formats of the stock reports, per user and report.
-- A scheme is one t_RptPlan row (its name and direct-entry mark) and one t_RptPlanEntry row
-- per dialog control. A save writes the control rows under a new FVersion and then points
-- the header at them with one statement, so a reader sees the old or the new scheme, whole.
CREATE TABLE t_RptPlan (
  FUserID   INT NOT NULL,
  FRptID    INT NOT NULL,
  FPlan     NVARCHAR(255) NOT NULL,
  FVersion  INT NOT NULL DEFAULT 0,
  FStatus   INT NOT NULL DEFAULT 0,
  FSaveSeq  INT NOT NULL DEFAULT 0,
  CONSTRAINT PK_RptPlan PRIMARY KEY (FUserID, FRptID, FPlan)
)
GO

CREATE TABLE t_RptPlanEntry (
  FUserID   INT NOT NULL,
  FRptID    INT NOT NULL,
  FPlan     NVARCHAR(255) NOT NULL,
  FVersion  INT NOT NULL,
  FIndex    INT NOT NULL,
  FKey      NVARCHAR(80) NOT NULL,
  FValue    NVARCHAR(255) NULL,
  CONSTRAINT PK_RptPlanEntry PRIMARY KEY (FUserID, FRptID, FPlan, FVersion, FKey)
)
GO

CREATE TABLE t_RptFormat (
  FUserID   INT NOT NULL,
  FRptID    INT NOT NULL,
  FName     NVARCHAR(255) NOT NULL,
  FFormat   NVARCHAR(MAX) NULL,
  CONSTRAINT PK_RptFormat PRIMARY KEY (FUserID, FRptID, FName)
)
GO

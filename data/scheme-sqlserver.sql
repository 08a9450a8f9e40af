-- Saved filter schemes and report formats of the stock reports, per user and report.
-- A scheme is one t_RptPlan row (its name and direct-entry mark) and one t_RptPlanEntry row
-- per dialog control; a save replaces both in one transaction.
CREATE TABLE t_RptPlan (
  FUserID   INT NOT NULL,
  FRptID    INT NOT NULL,
  FPlan     NVARCHAR(255) NOT NULL,
  FStatus   INT NOT NULL DEFAULT 0,
  FSaveSeq  INT NOT NULL DEFAULT 0,
  CONSTRAINT PK_RptPlan PRIMARY KEY (FUserID, FRptID, FPlan)
)
GO

CREATE TABLE t_RptPlanEntry (
  FUserID   INT NOT NULL,
  FRptID    INT NOT NULL,
  FPlan     NVARCHAR(255) NOT NULL,
  FIndex    INT NOT NULL,
  FKey      NVARCHAR(80) NOT NULL,
  FValue    NVARCHAR(255) NULL,
  CONSTRAINT PK_RptPlanEntry PRIMARY KEY (FUserID, FRptID, FPlan, FKey)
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

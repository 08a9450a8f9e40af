-- Tables of our own suite components (see suite-sqlite.sql for their meaning).
IF OBJECT_ID('t_AccessRight') IS NULL
CREATE TABLE t_AccessRight (
  FSubjectType INT NOT NULL,
  FSubjectID INT NOT NULL,
  FSubSysID INT NOT NULL,
  FFuncID INT NOT NULL,
  FRights INT NOT NULL DEFAULT 0,
  CONSTRAINT PK_AccessRight PRIMARY KEY (FSubjectType, FSubjectID, FSubSysID, FFuncID)
)
GO
IF OBJECT_ID('t_UserDataRight') IS NULL
CREATE TABLE t_UserDataRight (
  FUserID INT NOT NULL,
  FItemClassID INT NOT NULL,
  FEnabled INT NOT NULL DEFAULT 0,
  CONSTRAINT PK_UserDataRight PRIMARY KEY (FUserID, FItemClassID)
)
GO
INSERT INTO t_AccessRight (FSubjectType, FSubjectID, FSubSysID, FFuncID, FRights) VALUES
  (0, 2, 1099, 15, 2097152), (0, 2, 1099, 16, 2097152),
  (0, 12, 1099, 15, 2097152), (0, 12, 1099, 16, 2097152),
  (0, 21, 1099, 15, 2097152), (0, 21, 1099, 16, 2097152)
GO
INSERT INTO t_UserDataRight (FUserID, FItemClassID, FEnabled) VALUES (2, 4, 1), (12, 4, 1), (21, 4, 1)
GO

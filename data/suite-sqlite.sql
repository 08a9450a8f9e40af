-- Tables of our own suite components, and their demo rows.
-- Rights: one row per user (FSubjectType 0) or group (FSubjectType 1), subsystem and
-- function; FRights is a mask of the rights granted. Members of group 1 (t_Group) hold
-- every right without rows here. A user holds the union of its own and its groups' masks.
CREATE TABLE IF NOT EXISTS t_AccessRight (
  FSubjectType INT NOT NULL,
  FSubjectID INT NOT NULL,
  FSubSysID INT NOT NULL,
  FFuncID INT NOT NULL,
  FRights INT NOT NULL DEFAULT 0,
  PRIMARY KEY (FSubjectType, FSubjectID, FSubSysID, FFuncID)
);

-- Data-rights switches: whether customers (1), suppliers (2) or stocks (4) are restricted
-- by data rights for a user (FEnabled 1). No row means not restricted.
CREATE TABLE IF NOT EXISTS t_UserDataRight (
  FUserID INT NOT NULL,
  FItemClassID INT NOT NULL,
  FEnabled INT NOT NULL DEFAULT 0,
  PRIMARY KEY (FUserID, FItemClassID)
);

-- Demo: user 1 is an administrator (group 1, no rows needed); clerks 2, 12 and 21 may run
-- both queries (right 0x200000 = 2097152) but not export (16), recalculate (4096) or print
-- (32768); user 3 has no right at all.
INSERT OR REPLACE INTO t_AccessRight (FSubjectType, FSubjectID, FSubSysID, FFuncID, FRights) VALUES
  (0, 2, 1099, 15, 2097152), (0, 2, 1099, 16, 2097152),
  (0, 12, 1099, 15, 2097152), (0, 12, 1099, 16, 2097152),
  (0, 21, 1099, 15, 2097152), (0, 21, 1099, 16, 2097152);

INSERT OR REPLACE INTO t_UserDataRight (FUserID, FItemClassID, FEnabled) VALUES
  (2, 4, 1), (12, 4, 1), (21, 4, 1);

#pragma once

#include <QString>
#include <QVariant>

#include "base/Format.h"  // FormatQtyText, the login's quantity formatting
#include "db/AppConnection.h"

namespace tsq {

// The process-wide login context: the few values a login keeps for the whole process, and
// the shared routines that read the login's settings and the current user's rights. The
// login itself (user, database, account set) is read afresh from the suite's shared
// property "PropsString" on every use; nothing here caches it.

// The application connection through which all SQL of the component runs. Replaced by
// every new StockQueryFace. Connection() throws DbError when there is none (no face was
// created, or the login's database could not be opened).
AppConnectionPtr Connection();
bool HasConnection();
void SetConnection(AppConnectionPtr connection);
// No connection, for the reason given: Connection() then throws with that reason.
void SetConnectionFailure(const QString& why);

// Test mode: the result window starts its timer when it opens.
bool IsTestMode();
void SetTestMode(bool on);
// The host's user ID, kept only.
qint32 HostUserID();
void SetHostUserID(qint32 id);
// The batch number text a host reads back; it is never filled.
QString BatchNoText();
// The display mode of the last Show/ShowAvail that opened a window, kept only.
qint16 LastDisplayMode();
void SetLastDisplayMode(qint16 mode);
// Whether material and stock numbers show in their short form ("UseShortNumber").
qint16 ShortNumberFlag();
void SetShortNumberFlag(qint16 flag);

// The login's descriptor from the shared properties of this process ("" on failure).
QString GetPropsString();
// The current user as the security component answers it; 0 when it cannot (no login,
// unknown user, database not reachable): user 0 exists nowhere and holds no right.
qint16 GetCurrentUserID();
// FValue of t_SystemProfile, or the default ("" when none is given) when there is no row;
// Empty on any error.
QVariant GetSystemProfileValue(const QString& key, const QString& category);
QVariant GetSystemProfileValue(const QString& key, const QString& category,
                               const QVariant& defaultValue);
// The stock module's start period (0 on error) and start date "YYYY-MM-DD" ("" on error,
// after telling the user "数据存取错误").
qint32 GetStartPeriod();
QString GetStartDate();
// Group 1 membership; exemption from data rights; bit 4 of the user's item-class right.
bool IsAdminUser();
bool IsDataRightFree();
bool HasItemClassRight(qint32 itemClassId);
// Section "Para", key "Debug" of the debug switch file (0 when missing). The file is
// $TSQ_DEBUG_INI, by default RptTest.Ini in the user's home folder.
qint32 GetDebugLevel();
QString DebugIniPath();
// The component's own message box: style is the suite's button/icon style; answers the
// button pressed, 0 on any error.
qint32 ShowMessage(const QString& text, qint32 style);

// Whether the login can be used: its database opens and its user exists there. Fills
// `why` with a message for the user when not. Nothing of the component runs without it.
bool VerifyLogin(QString* why = nullptr);

// The SQL texts the routines above run, for the tests that pin them.
QString AdminUserSql(qint16 userId);
QString SystemProfileSql(const QString& key, const QString& category);

}  // namespace tsq

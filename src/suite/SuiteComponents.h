#pragma once

#include <QString>
#include <QVariant>
#include <memory>

#include "base/Dictionary.h"
#include "db/AppConnection.h"
#include "suite/ComponentRegistry.h"

class QWidget;

namespace tsq {

// The interfaces of the suite's sibling components that the stock query leans on. Each is
// created by its suite name through the component registry; our own implementations stand
// behind them unless a host or test registers another. A failing call throws (a
// ComponentError, or the DbError of the database underneath); callers decide what it means.

// "TarnPropsMgr.ShareProps": properties shared by all components of one process, keyed by
// the process ID. The host writes "PropsString" for its own process before it creates
// the stock query.
class ShareProps : public Component {
 public:
  virtual QVariant GetProperty(qint64 processId, const QString& name) = 0;
  virtual void SetProperty(qint64 processId, const QString& name, const QVariant& value) = 0;
};

// "TarnConnection.AppConnection": opens the application connection of a login.
class AppConnectionSource : public Component {
 public:
  // Opens the database that the login names; throws naming the database when it cannot.
  virtual AppConnectionPtr Connect(const QString& propsString) = 0;
};

// "TarnEBSBase.SecurityInfo".
class SecurityInfo : public Component {
 public:
  // The login's user, checked against t_User; throws when the login names no user, a user
  // that does not exist, or a database that cannot be opened.
  virtual int GetCurrentUserID(const QString& propsString) = 0;
};

// "TarnEBSBase.SystemProfile".
class SystemProfile : public Component {
 public:
  // FValue of t_SystemProfile for category and key; Empty when there is no such row.
  virtual QVariant GetProfile(const QString& propsString, const QString& category,
                              const QString& key) = 0;
};

// "TarnEBSGLItem.ItemInfo".
class ItemInfo : public Component {
 public:
  enum Kind { kCustomer = 1, kSupplier = 2, kStock = 4 };
  // True when data rights restrict that base table for the user.
  virtual bool GetDataRight(const QString& propsString, int userId, int kind) = 0;
};

// "TarnEBCGLView.GLData": the rights of the current login's user.
class GLData : public Component {
 public:
  virtual bool AccessCheck(int subsystem, int function, int right) = 0;
  // Forgets what was read, so that changed rights take effect.
  virtual void Refresh() = 0;
};

// "TarnMStockRpt.Data".
class StockData : public Component {
 public:
  // Start date "YYYY-MM-DD" of the stock module's start period (in the start year).
  virtual QString GetStartDate(const QString& propsString, int startPeriod) = 0;
};

// "ZlLogMsg.Log": the timing log.
class LogComponent : public Component {
 public:
  virtual bool IsEnabled() = 0;
  virtual qint32 LogStart(const QString& name) = 0;
  virtual void LogEnd(qint32 handle, qint32 value) = 0;
};

// "ZlAssistant.Assistant": shows a text to the user (through the prompt service).
class Assistant : public Component {
 public:
  QString Description;
  virtual void Show(int style) = 0;
};

// "TarnFrmRes.FrmResLoader": form texts and fonts for a language.
class FrmResLoader : public Component {
 public:
  virtual void LoadFrmResStrings(QWidget* form, const QString& language, const QString& text,
                                 const QString& key, std::shared_ptr<Dictionary>& dict) = 0;
  virtual void SetFrmFont(QWidget* form, const QString& language) = 0;
  // "Font.Name" and "Font.Charset" of the language's user-interface font.
  virtual Dictionary GetM9FontProps(const QString& language) = 0;
};

// The connection our own data components use for a login: one per database, opened on
// first use and kept. Throws when the login names no database or it cannot be opened.
AppConnectionPtr SuiteConnection(const QString& propsString);
// Drops the kept connections (a test that removes its database, a host that switches).
void ResetSuiteConnections();

}  // namespace tsq

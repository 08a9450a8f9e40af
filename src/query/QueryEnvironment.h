#pragma once

#include <QDate>
#include <functional>
#include <memory>

#include "db/AppConnection.h"

namespace tsq {

// The login values the query builders read. Kept behind an interface so that the batches can
// be built and checked as text without a login, and run against a database with a login.
class QueryEnvironment {
 public:
  // Kinds of record that data rights can cover, as the item-information component codes them.
  enum DataRightKind { kCustomers = 1, kSuppliers = 2, kStocks = 4 };

  virtual ~QueryEnvironment() = default;
  // The stock module's start date; 1900-01-01 when the start period has no calendar row.
  virtual QDate StartDate() const = 0;
  // The "UPSTOCKWHENSAVE" switch of category "IC": 0 means bills count once audited.
  virtual int UpStockWhenSave() const = 0;
  virtual int CurrentUserId() const = 0;
  // Whether data rights are switched on for the current user and this kind of record.
  virtual bool DataRightOn(int kind) const = 0;
  // The calendar day the available-stock expiry cut-off of an instant query counts from.
  virtual QDate Today() const = 0;
};

using QueryEnvironmentPtr = std::shared_ptr<const QueryEnvironment>;

// Fixed values, for building batches as text and for runs that supply their own login.
class FixedQueryEnvironment : public QueryEnvironment {
 public:
  QDate startDate{2026, 1, 1};
  int upStockWhenSave = 0;
  int userId = 1;
  bool customerRights = false;
  bool supplierRights = false;
  bool stockRights = false;
  QDate today{2026, 6, 15};

  QDate StartDate() const override { return startDate; }
  int UpStockWhenSave() const override { return upStockWhenSave; }
  int CurrentUserId() const override { return userId; }
  bool DataRightOn(int kind) const override {
    return (kind == kCustomers && customerRights) || (kind == kSuppliers && supplierRights) ||
           (kind == kStocks && stockRights);
  }
  QDate Today() const override { return today; }
};

// Values read from the database through the application connection: the profile switches of
// category "IC" and the start period's first day from t_PeriodDate. The current user and the
// data-rights answer belong to the login, so the caller supplies them. Every read is made
// afresh, like the login routines do.
class ConnectionQueryEnvironment : public QueryEnvironment {
 public:
  using DataRightQuestion = std::function<bool(int userId, int kind)>;
  ConnectionQueryEnvironment(AppConnectionPtr connection, int userId, DataRightQuestion rights);

  QDate StartDate() const override;
  int UpStockWhenSave() const override;
  int CurrentUserId() const override { return userId_; }
  bool DataRightOn(int kind) const override;
  QDate Today() const override { return QDate::currentDate(); }

 private:
  // Single-value lookup of a category "IC" profile key; `fallback` when missing or unreadable.
  QVariant profileValue(const QString& key, const QVariant& fallback) const;

  AppConnectionPtr connection_;
  int userId_;
  DataRightQuestion rights_;
};

}  // namespace tsq

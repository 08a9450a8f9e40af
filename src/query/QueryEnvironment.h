#pragma once

#include <QDate>
#include <memory>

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

// The running login's values: the module start date and the profile switch through the login
// context, the current user from the security component, the data-rights answer from the
// item-information component. Each is read afresh, as the login routines do.
class LoginQueryEnvironment : public QueryEnvironment {
 public:
  QDate StartDate() const override;
  int UpStockWhenSave() const override;
  int CurrentUserId() const override;
  // When the item-information component cannot answer, rights count as switched on: a failed
  // question must not show a user stocks that may be closed to it.
  bool DataRightOn(int kind) const override;
  QDate Today() const override { return QDate::currentDate(); }
};

}  // namespace tsq

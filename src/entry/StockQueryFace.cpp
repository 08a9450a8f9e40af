/*
 * Implements the host-facing stock query object and the process-wide hooks it relies on. Building
 * a face runs the registered window installer once, replaces the application connection for the
 * login, and resets test mode and language. Every Show and ShowAvail overload reaches Impl::show.
 * It stops at the first failing check (usable login, query right, finished initialisation) and
 * otherwise hands a WindowRequest to the registered report or selection path. A waited-for
 * outcome's record set and OK flag stay on the face for ReturnRecordSet and OK.
 */
#include "TarnStockQuery/StockQueryFace.h"

#include "base/SqlQuote.h"
#include "base/Variant.h"
#include "entry/BalanceSwitch.h"
#include "entry/LoginContext.h"
#include "entry/LoginLanguage.h"
#include "entry/QtySql.h"
#include "entry/ReportPath.h"
#include "entry/Rights.h"
#include "entry/SysParameters.h"
#include "entry/Texts.h"
#include "suite/SuiteComponents.h"
#include "suite/prompt/PromptService.h"

namespace tsq {

namespace {

// The query types Show and ShowAvail pass on (the condition set's QueryType).
constexpr int kStockQueryType = 1;
constexpr int kAvailQueryType = 2;

// Process-wide and null until SetReportPath; while it is null, Impl::show refuses every report
// mode with a warning.
std::shared_ptr<ReportPath>& reportPath() {
  static std::shared_ptr<ReportPath> path;
  return path;
}

std::shared_ptr<SelectionPath>& selectionPath() {
  static std::shared_ptr<SelectionPath> path;
  return path;
}

// done stops one install from running twice: SetWindowInstaller clears it, and the next face
// constructed runs the function and sets it.
struct Installer {
  std::function<void()> install;
  bool done = false;
};

Installer& installer() {
  static Installer value;
  return value;
}

const QString& title() {
  static const QString text = QStringLiteral("Halden提示");
  return text;
}

// A login whose database did not open or whose user does not exist is refused before
// anything runs under it.
bool loginUsable() {
  QString why;
  if (VerifyLogin(&why)) return true;
  ShowPrompt(Txt(why), Txt(title()), kOkOnly, PromptIcon::Critical);
  return false;
}

// Answers true when the query must stop: an ICClosed of 0, or one the parameters lack, shows the
// unfinished-initialisation message, and any other value answers false silently. A database error
// from FetchSysParameter is not caught here.
bool stockModuleClosed() {
  const Dictionary params = FetchSysParameter();
  if (ToLongOr(params.Value(QStringLiteral("ICClosed")), 0) == 0) {
    ShowPrompt(Txt(QStringLiteral("系统未结束初始化，不能使用该功能！")), Txt(title()), kOkOnly,
               PromptIcon::Information);
    return true;
  }
  return false;
}

}  // namespace

void SetWindowInstaller(std::function<void()> install) {
  installer().install = std::move(install);
  installer().done = false;
}

void SetReportPath(std::shared_ptr<ReportPath> path) { reportPath() = std::move(path); }
std::shared_ptr<ReportPath> RegisteredReportPath() { return reportPath(); }
void SetSelectionPath(std::shared_ptr<SelectionPath> path) { selectionPath() = std::move(path); }
std::shared_ptr<SelectionPath> RegisteredSelectionPath() { return selectionPath(); }

// Sums FQty for one stock and one item, matched by number after trimming and escaping. The batch
// condition is added only for a non-empty batchNo, escaped but not trimmed, so an empty batchNo
// sums every batch; stock "01 " and item "A" end the text with WHERE t3.FNumber='01' AND
// t2.FNumber='A'.
QString QtySql(const QString& stockNumber, const QString& itemNumber, const QString& batchNo) {
  QString sql =
      QStringLiteral("select SUM(t1.FQty) AS FQty") + QStringLiteral(" FROM ICInventory t1") +
      QStringLiteral(" INNER JOIN t_Stock t3 ON t1.FStockID = t3.FItemID ") +
      QStringLiteral(" INNER JOIN t_ICItem t2 ON t1.FItemID = t2.FItemID ") +
      QStringLiteral(" WHERE  t3.FNumber='") + SqlEscape(stockNumber.trimmed()) +
      QStringLiteral("' AND t2.FNumber='") + SqlEscape(itemNumber.trimmed()) + QStringLiteral("' ");
  if (!batchNo.isEmpty())
    sql += QStringLiteral(" AND t1.FBatchNo='") + SqlEscape(batchNo) + QStringLiteral("'");
  return sql;
}

// returnData is copied into each request. returnRecordSet and ok hold the last waited-for outcome
// and are not cleared by a refused or unwaited show, so they keep earlier values.
struct StockQueryFace::Impl {
  bool returnData = false;
  BillHandler billActivated;
  DictionaryPtr returnRecordSet;
  bool ok = false;

  // The overloads of Show and ShowAvail differ only in the query type and in which of the
  // host's arguments they pass on; the ones left out start empty.
  void showWith(int queryType, qint16 sMode, DictionaryPtr* dict, QString* filter) {
    DictionaryPtr noDict;
    QString noFilter;
    show(queryType, sMode, dict ? *dict : noDict, filter ? *filter : noFilter);
  }

  void show(int queryType, qint16 sMode, DictionaryPtr& dict, QString& filter) {
    // The checks run in this order and each shows its own message before returning, so at most one
    // refusal reaches the user.
    if (!loginUsable()) return;
    if (!CheckRight(rights::kSubsystem, rights::QueryFunction(queryType), rights::kQuery)) return;
    if (stockModuleClosed()) return;
    WindowRequest request{queryType, sMode, returnData, dict, filter};
    request.billActivated = billActivated;
    WindowOutcome outcome;
    // Modes 0 and 1, and any negative mode, open the report window; 2 and above open the selection
    // window.
    if (sMode < 2) {
      std::shared_ptr<ReportPath> path = reportPath();
      if (!path) {
        ShowPrompt(Txt(QStringLiteral("报表窗口尚未提供，不能使用该功能！")), Txt(title()), kOkOnly,
                   PromptIcon::Warning);
        return;
      }
      outcome = path->RunReport(request);
    } else {
      std::shared_ptr<SelectionPath> path = selectionPath();
      if (!path) {
        ShowPrompt(Txt(QStringLiteral("选择窗口尚未提供，不能使用该功能！")), Txt(title()), kOkOnly,
                   PromptIcon::Warning);
        return;
      }
      outcome = path->RunSelection(request);
    }
    // Only an outcome the face waited for replaces the kept record set and OK flag.
    if (outcome.waited) {
      returnRecordSet = outcome.returnRecordSet;
      ok = outcome.ok;
    }
  }
};

StockQueryFace::StockQueryFace() : d_(std::make_unique<Impl>()) {
  // The installer runs before the connection is made, once per SetWindowInstaller call however
  // many faces are built.
  if (installer().install && !installer().done) {
    installer().done = true;
    installer().install();
  }
  // The process's application connection is replaced by each new face; a login whose
  // database cannot be opened leaves none, so nothing runs on an earlier login's database.
  try {
    auto source = CreateComponentAs<AppConnectionSource>(progid::kAppConnection);
    SetConnection(source->Connect(GetPropsString()));
  } catch (const ComponentError& e) {
    SetConnectionFailure(e.message());
  } catch (const DbError& e) {
    SetConnectionFailure(e.message());
  } catch (const std::exception& e) {
    SetConnectionFailure(QString::fromUtf8(e.what()));
  }
  // Every face starts outside test mode; IsTest can switch it afterwards.
  SetTestMode(false);
  UseLoginLanguage();
}

StockQueryFace::~StockQueryFace() = default;

void StockQueryFace::IsTest(const bool& value) { SetTestMode(value); }

QVariant StockQueryFace::OK() const { return QVariant(d_->ok); }

void StockQueryFace::UserID(qint32 sUserID) { SetHostUserID(sUserID); }

void StockQueryFace::Show(qint16 sMode) { d_->showWith(kStockQueryType, sMode, nullptr, nullptr); }

void StockQueryFace::Show(qint16 sMode, DictionaryPtr& dict) {
  d_->showWith(kStockQueryType, sMode, &dict, nullptr);
}

void StockQueryFace::Show(qint16 sMode, DictionaryPtr& dict, QString& Filter) {
  d_->showWith(kStockQueryType, sMode, &dict, &Filter);
}

void StockQueryFace::ShowAvail(qint16 sMode) {
  d_->showWith(kAvailQueryType, sMode, nullptr, nullptr);
}

void StockQueryFace::ShowAvail(qint16 sMode, DictionaryPtr& dict) {
  d_->showWith(kAvailQueryType, sMode, &dict, nullptr);
}

void StockQueryFace::ShowAvail(qint16 sMode, DictionaryPtr& dict, QString& Filter) {
  d_->showWith(kAvailQueryType, sMode, &dict, &Filter);
}

// Answers true only when the module has not finished initialisation; a refused login or missing
// stock-query right answers false after its message.
bool StockQueryFace::SignQtyLimited() {
  if (!loginUsable()) return false;
  if (!CheckRight(rights::kSubsystem, rights::kStockQuery, rights::kQuery)) return false;
  return stockModuleClosed();
}

// 0 comes back for an unusable login, an empty result or any exception, as well as for a real zero
// sum.
double StockQueryFace::GetQty(const QString& sStockNumber, const QString& sItemNumber,
                              const QString& sBatchNo) {
  try {
    if (!VerifyLogin()) return 0;
    RecordsetPtr rs =
        Connection()->ExecuteWithProtect(QtySql(sStockNumber, sItemNumber, sBatchNo), 0, -1, 1);
    if (!rs || rs->RecordCount() <= 0) return 0;
    rs->MoveFirst();
    return ToDouble(rs->Value(QStringLiteral("FQty")));
  } catch (const std::exception&) {
    return 0;
  }
}

// The request changes nothing: no batch number is ever filled for the host to read.
void StockQueryFace::GetBatchNo(bool) {}

QString StockQueryFace::BatchNo() const { return BatchNoText(); }

bool StockQueryFace::ReturnData() const { return d_->returnData; }

void StockQueryFace::ReturnData(bool value) { d_->returnData = value; }

DictionaryPtr StockQueryFace::ReturnRecordSet() const { return d_->returnRecordSet; }

// The switch lives behind StockBalancesEnabled rather than in the face, so faces in one process
// share it.
void StockQueryFace::UseBalances(bool value) { StockBalancesEnabled() = value; }

bool StockQueryFace::UseBalances() const { return StockBalancesEnabled(); }

void StockQueryFace::OnBillActivated(BillHandler handler) {
  d_->billActivated = std::move(handler);
}

}  // namespace tsq

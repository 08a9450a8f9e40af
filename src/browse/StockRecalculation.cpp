#include "browse/StockRecalculation.h"

#include <QApplication>
#include <QEventLoop>
#include <QScopeGuard>

#include "detail/BaseDetail.h"
#include "entry/Rights.h"
#include "entry/Texts.h"
#include "suite/prompt/PromptService.h"

namespace tsq {

StockRecalculation::StockRecalculation(AppConnectionPtr connection, BaseDetail& detail,
                                       std::function<void(const QString&)> setStatus,
                                       std::function<void()> refresh)
    : connection_(std::move(connection)),
      detail_(detail),
      setStatus_(std::move(setStatus)),
      refresh_(std::move(refresh)) {}

StockRecalculation::Outcome StockRecalculation::Run() {
  const QString title = Txt(QStringLiteral("Halden提示"));
  if (!CheckRight(rights::kSubsystem, rights::kStockQuery, rights::kRecalculate)) {
    ShowPrompt(Txt(QStringLiteral("你没有校对权限！")), title, kOkOnly, PromptIcon::Information);
    return Outcome::NoRight;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  bool busy = true;
  auto normalPointer = [&busy] {
    if (busy) QApplication::restoreOverrideCursor();
    busy = false;
  };
  const auto restore = qScopeGuard(normalPointer);

  if (!detail_.CheckSNQty(false)) {
    normalPointer();
    return Outcome::Declined;
  }

  auto status = [this](const char* text) {
    if (setStatus_) setStatus_(Txt(QString::fromUtf8(text)));
  };
  status("正在校对即时库存,请稍候...");
  // The text is drawn before the long statement starts; what the user types meanwhile waits.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  bool failed = false;
  QString failure;
  try {
    if (!connection_) throw DbError(Txt(QStringLiteral("没有打开的数据库连接")));
    connection_->ExecuteRaiseErr(QString::fromLatin1(kStatement));
  } catch (const DbError& e) {
    failed = true;
    failure = e.message();
  } catch (const std::exception& e) {
    failed = true;
    failure = QString::fromUtf8(e.what());
  }
  status("就绪");
  normalPointer();
  if (failed) {
    // The rebuild is all or nothing: the stock the grid shows is still the stock there is.
    ShowPrompt(Txt(QStringLiteral("校对即时库存没有完成。原因:")) + failure, title, kOkOnly,
               PromptIcon::Warning);
    return Outcome::Failed;
  }
  ShowPrompt(Txt(QStringLiteral("校对即时库存完毕！")), title, kOkOnly, PromptIcon::Information);
  if (refresh_) refresh_();
  return Outcome::Done;
}

}  // namespace tsq

#include "query/QueryEnvironment.h"

#include "entry/LoginContext.h"
#include "entry/SysParameters.h"
#include "suite/SuiteComponents.h"

namespace tsq {

QDate LoginQueryEnvironment::StartDate() const { return ModuleStartDate(); }

int LoginQueryEnvironment::UpStockWhenSave() const { return StockUpdatedOnSave(); }

int LoginQueryEnvironment::CurrentUserId() const { return GetCurrentUserID(); }

bool LoginQueryEnvironment::DataRightOn(int kind) const {
  try {
    return Factory()
        .CreateObjectAs<ItemInfo>(QString::fromLatin1(progid::kItemInfo))
        ->GetDataRight(GetPropsString(), CurrentUserId(), kind);
  } catch (const std::exception&) {
    return true;
  }
}

}  // namespace tsq

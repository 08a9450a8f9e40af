#include "filter/Pickers.h"

#include <QApplication>
#include <exception>

#include "suite/prompt/PromptService.h"

namespace tsq {

namespace {

std::shared_ptr<LookupProvider> provider() {
  auto lookups = Lookups();
  if (!lookups) throw std::runtime_error("no base-data look-up is installed");
  return lookups;
}

// The look-up object lives as long as the process, as the suite's does.
std::shared_ptr<GLView> view() {
  static std::weak_ptr<LookupProvider> owner;
  static std::shared_ptr<GLView> cached;
  auto lookups = provider();
  if (!cached || owner.lock() != lookups) {
    cached = lookups->View();
    owner = lookups;
  }
  if (!cached) throw std::runtime_error("the base-data look-up could not be created");
  return cached;
}

void tellNotAuthorised(const QString& detail) {
  QString text = QStringLiteral("基础资料很有可能没有授权");
  if (!detail.isEmpty()) text += "\n" + detail;
  ShowPrompt(text, QStringLiteral("Halden提示"), kOkOnly, PromptIcon::Information);
}

}  // namespace

LookupAnswerPtr PickBaseData(int classId, const QString& search, const QString& second,
                             int dataType) {
  try {
    LookupAnswerPtr answer;
    switch (classId) {
      case 1:
      case 2:
      case 3:
      case 4:
      case 5:
      case 8:
      case 10:
      case 2014: {
        Dictionary options;
        options.SetValue("BeShortNumber", false);
        options.SetValue("GetDataType", dataType);
        options.SetValue("Search", search);
        if (!second.isEmpty() && classId == 4) options.SetValue("Refresh", true);
        provider()->RefreshRights();
        answer = view()->ItemLookUp(classId, search, second, options);
        break;
      }
      case 7:
        answer = view()->UnitLookup(second.trimmed().toInt(), search);
        break;
      case 12:
        answer = view()->CurrencyLookup(search);
        break;
      case 130:
        answer = view()->SettTypeLookup(search);
        break;
      case 13:
        answer = view()->AccountLookup(search);
        break;
      default:
        if ((classId >= 20 && classId <= 129) || (classId >= 131 && classId <= 999))
          answer = view()->SubMesLookup(classId, search);
        break;
    }
    if (answer && answer->ReturnObject) return answer;
    return nullptr;
  } catch (const std::exception& error) {
    tellNotAuthorised(QString::fromStdString(error.what()));
    return nullptr;
  }
}

RecordsetPtr PickFromList(int classId, const QString& keyWord, const QString& filter) {
  std::shared_ptr<BaseList> list = provider()->NewBaseList();
  if (!list) throw std::runtime_error("the list picker could not be created");
  list->KeyWord = keyWord;
  list->Filter = filter;
  RecordsetPtr rows = list->Show(0, classId);
  QApplication::processEvents();
  return rows;
}

}  // namespace tsq

/*
 * Builds the picking window's title lines by looking up the material, stock and stock place rows
 * whose ids the host dictionary holds, joining each caption to the row's number, name and, for
 * materials, model. One Builder per call shares a stop flag across its steps: after the first
 * lookup that finds no row, every later lookup and batch line is skipped and the lines made so far
 * are returned.
 */
#include "select/SelectTitles.h"

#include "base/Variant.h"
#include "entry/Texts.h"
#include "select/SelectSql.h"
#include "suite/prompt/PromptService.h"

namespace tsq {

namespace {

struct Lookup {
  const char* sql;    // followed by the id
  const char* idKey;  // the dictionary key of the id
  const char16_t* numberCaption;
  const char16_t* nameCaption;
  bool withModel;
};

constexpr Lookup kMaterial{"Select * From t_ICItem Where FItemID=", "FMaterialID", u"物料代码:",
                           u"物料名称:", true};
constexpr Lookup kStock{"Select * From t_Stock Where FItemID=", "FStockID", u"仓库代码:",
                        u"仓库名称:", false};
constexpr Lookup kPlace{"Select * From t_StockPlace Where FSPID=", "FSPID", u"仓位代码:",
                        u"仓位名称:", false};

class Builder {
 public:
  Builder(AppConnection& db, const Dictionary& dict, bool shortNumber)
      : db_(db), dict_(dict), shortNumber_(shortNumber) {}

  // False once a lookup found nothing: no further lines are made.
  bool lookup(const Lookup& what) {
    if (stopped_) return false;
    qint64 id = 0;
    HostWholeNumber(dict_.Value(QString::fromLatin1(what.idKey)), &id);
    RecordsetPtr rs =
        db_.ExecuteWithProtect(QString::fromLatin1(what.sql) + QString::number(id), 0, -1, 1);
    // Stopping here makes each later lookup and batch return at once, so the prompt shows at most
    // once per Builder.
    if (!rs || rs->RecordCount() < 1) {
      stopped_ = true;
      ShowPrompt(Txt(QStringLiteral("此项数据不存在或无相应授权")),
                 Txt(QStringLiteral("Halden提示:")), kOkOnly, PromptIcon::Information);
      return false;
    }
    rs->MoveFirst();
    // The short number is read instead of the full one when the login's short number flag is set.
    const QString number =
        shortNumber_ ? QStringLiteral("FShortNumber") : QStringLiteral("FNumber");
    add(QString::fromUtf16(what.numberCaption) + ToText(rs->Value(number)));
    add(QString::fromUtf16(what.nameCaption) + ToText(rs->Value(QStringLiteral("FName"))));
    if (what.withModel)
      add(QStringLiteral("规格型号:") + ToText(rs->Value(QStringLiteral("FModel"))));
    return true;
  }

  void batch() {
    if (stopped_) return;
    const QVariant v = dict_.Value(QStringLiteral("FBatchNo"));
    // An empty or null FBatchNo still adds a line, with the caption alone.
    add(QStringLiteral("批号:") + (IsEmptyOrNull(v) ? QString() : ToText(v)));
  }

  QList<Dictionary> lines;

 private:
  void add(const QString& caption) {
    Dictionary line;
    // FIndex is the count of earlier lines: in mode 4 with a found material, number 0, name 1,
    // model 2, batch 3.
    line.SetValue(QStringLiteral("FIndex"), static_cast<qint16>(lines.size()));
    line.SetValue(QStringLiteral("FCaption"), caption);
    lines.append(line);
  }

  AppConnection& db_;
  const Dictionary& dict_;
  bool shortNumber_;
  bool stopped_ = false;
};

}  // namespace

QList<Dictionary> BuildTitleInfo(AppConnection& db, int mode, const Dictionary& dict,
                                 bool shortNumber) {
  Builder b(db, dict, shortNumber);
  switch (mode) {
    case 2:
      b.lookup(kMaterial);
      break;
    case 3:
      b.lookup(kStock);
      break;
    case 4:
      b.lookup(kMaterial);
      b.batch();
      break;
    case 5:
      b.lookup(kStock);
      b.lookup(kPlace);
      break;
    // All found gives eight lines here: material three, batch one, stock two, place two.
    case 6:
      b.lookup(kMaterial);
      b.batch();
      b.lookup(kStock);
      b.lookup(kPlace);
      break;
    default:
      break;
  }
  return b.lines;
}

}  // namespace tsq

#include "select/PickOracle.h"

#include <QHash>
#include <QSet>
#include <memory>
#include <vector>

#include "common/RawDb.h"

namespace tsq::pickoracle {

namespace {

struct Material {
  QString number;
  int qtyDecimal = 0;
};

struct Right {
  int type, subject, item;
};

class Tables {
 public:
  explicit Tables(const QString& path) : db_(path) {
    for (auto& r : db_.rows("select FItemID, FNumber, FQtyDecimal from t_ICItem"))
      materials[r[0].toInt()] = {r[1].toString(), r[2].toInt()};
    for (auto& r : db_.rows("select FItemID, FNumber from t_Stock"))
      stocks[r[0].toInt()] = r[1].toString();
    for (auto& r : db_.rows("select FSPID, FNumber from t_StockPlace"))
      places[r[0].toInt()] = r[1].toString();
    for (auto& r : db_.rows("select FItemID, FNumber from t_Item"))
      items[r[0].toInt()] = r[1].toString();
    for (auto& r : db_.rows("select FTypeID, FUserID, FItemID from t_ItemRight"))
      rights.push_back({r[0].toInt(), r[1].toInt(), r[2].toInt()});
    for (auto& r : db_.rows("select FGroupID, FUserID from t_Group"))
      groups.insert(r[1].toInt(), r[0].toInt());
    for (auto& r : db_.rows("select FUserID, FDataVokeType from t_User"))
      voke[r[0].toInt()] = r[1].toInt();
    for (auto& r : db_.rows("select FUserID, FItemClassID, FUserItemClassRight from "
                            "t_UserItemClassRight"))
      classRight[qMakePair(r[0].toInt(), r[1].toInt())] = r[2].toInt();
    auto profile = db_.rows(
        "select FValue from t_SystemProfile where FCategory='IC' and FKey='UPSTOCKWHENSAVE'");
    upStock = !profile.empty() && profile[0][0].toString().trimmed() != "0" &&
              !profile[0][0].toString().trimmed().isEmpty();
  }

  test::RawDb& db() { return db_; }

  bool restricted(int user) const {
    return !groups.values(user).contains(1) && voke.value(user) % 2 == 1;
  }

  // Whether the user may see the item (type 4 material, 5 stock) of this id and number.
  bool allowed(int type, int user, int id, const QString& number, bool known) const {
    if (!restricted(user)) return true;
    if (!known) return false;
    QSet<int> subjects{user};
    for (int g : groups.values(user))
      if (g != 0) subjects.insert(g);
    const bool byClass = (classRight.value(qMakePair(user, type)) & 4) != 0;
    for (const Right& r : rights) {
      if (r.type != type || !subjects.contains(r.subject)) continue;
      if (!byClass) {
        if (r.item == id) return true;
        continue;
      }
      if (!items.contains(r.item)) continue;
      const QString code = items.value(r.item);
      if (number.compare(code, Qt::CaseInsensitive) == 0 ||
          number.startsWith(code + ".", Qt::CaseInsensitive))
        return true;
    }
    return false;
  }

  QHash<int, Material> materials;
  QHash<int, QString> stocks, places, items;
  std::vector<Right> rights;
  QMultiHash<int, int> groups;
  QHash<int, int> voke;
  QHash<QPair<int, int>, int> classRight;
  bool upStock = false;

 private:
  test::RawDb db_;
};

bool materialSide(const Tables& t, const Request& q, int item, int aux) {
  const bool known = t.materials.contains(item);
  if (q.decimalsOnly && (!known || t.materials.value(item).qtyDecimal <= 0)) return false;
  if (!t.allowed(4, q.userId, item, t.materials.value(item).number, known)) return false;
  switch (q.mode) {
    case 2:
    case 4:
    case 6:
      if (item != q.host.material) return false;
      break;
    case 7:
      if (item != q.host.material) return false;
      if (q.host.aux != 0 && aux != q.host.aux) return false;
      break;
    default:
      break;
  }
  return true;
}

bool stockSide(const Tables& t, const Request& q, int stock, int place, const QString& batch) {
  if (!t.allowed(5, q.userId, stock, t.stocks.value(stock), t.stocks.contains(stock))) return false;
  const bool byStock = q.mode == 3 || q.mode == 5 || q.mode == 6;
  const bool byPlace = q.mode == 5 || q.mode == 6;
  const bool byBatch = (q.mode == 4 || q.mode == 6) && !q.host.batch.isEmpty();
  if (byStock && stock != q.host.stock) return false;
  if (byPlace && place != q.host.place) return false;
  // Batch numbers compare as the database's texts do: case and trailing blanks ignored.
  auto norm = [](const QString& s) {
    QString r = s;
    while (r.endsWith(' ')) r.chop(1);
    return r.toLower();
  };
  if (byBatch && norm(batch) != norm(q.host.batch)) return false;
  return true;
}

}  // namespace

Expected Compute(const QString& databasePath, const Request& q) {
  // The tables are read once per database: the tests ask for many lists of one database.
  static QString loadedPath;
  static std::unique_ptr<Tables> loaded;
  if (!loaded || loadedPath != databasePath) {
    loaded = std::make_unique<Tables>(databasePath);
    loadedPath = databasePath;
  }
  Tables& t = *loaded;
  Expected out;
  if (q.queryType == 1) {
    for (const char* table : {"ICInventory", "POInventory"}) {
      const auto rows = t.db().rows(
          QStringLiteral("select FItemID, FStockID, FBatchNo, FStockPlaceID, FAuxPropID, FQty "
                         "from %1")
              .arg(table));
      for (const auto& r : rows) {
        const int item = r[0].toInt(), stock = r[1].toInt(), place = r[3].toInt(),
                  aux = r[4].toInt();
        const double qty = r[5].toDouble();
        if (qty == 0) continue;
        if (!materialSide(t, q, item, aux) || !stockSide(t, q, stock, place, r[2].toString()))
          continue;
        const QString key =
            QStringList{t.materials.value(item).number, t.stocks.value(stock), r[2].toString(),
                        t.places.value(place), QString::number(aux)}
                .join('|');
        out.qty[key] += qty;
        out.count[key] += 1;
        ++out.records;
      }
    }
    return out;
  }
  // Available list: stock rows, then open order lines, which belong to no stock.
  QMap<QString, QList<double>> sums;
  QSet<QString> listed;
  auto add = [&](int item, int aux, int slot, double qty, double avail) {
    const QString key = QStringLiteral("%1|%2").arg(item).arg(aux);
    QList<double>& s = sums[key];
    if (s.isEmpty()) s = {0, 0, 0, 0};
    s[slot] += qty;
    s[3] += avail;
    if (avail != 0) listed.insert(key);
  };
  for (const auto& r : t.db().rows("select FItemID, FStockID, FBatchNo, FStockPlaceID, FAuxPropID, "
                                   "FQty from ICInventory")) {
    const double qty = r[5].toDouble();
    if (qty == 0 || !materialSide(t, q, r[0].toInt(), r[4].toInt()) ||
        !stockSide(t, q, r[1].toInt(), r[3].toInt(), r[2].toString()))
      continue;
    add(r[0].toInt(), r[4].toInt(), 0, qty, qty);
  }
  const QString audit = t.upStock ? QString() : QStringLiteral(" and v.FStatus>0");
  for (int sales = 0; sales < 2; ++sales) {
    const QString sql =
        QStringLiteral(
            "select u.FItemID, u.FAuxPropID, u.FQty, u.FStockQty from %1 v join %2 u "
            "on u.FInterID=v.FInterID where v.FCancellation=0 and v.FStatus<>3%3")
            .arg(sales ? "SEOrder" : "POOrder", sales ? "SEOrderEntry" : "POOrderEntry", audit);
    for (const auto& r : t.db().rows(sql)) {
      const double ordered = r[2].toDouble(), open = ordered - r[3].toDouble();
      if (ordered == 0 || !materialSide(t, q, r[0].toInt(), r[1].toInt())) continue;
      add(r[0].toInt(), r[1].toInt(), sales ? 2 : 1, open, sales ? -open : open);
    }
  }
  for (const QString& key : listed) out.avail[key] = sums.value(key);
  out.records = static_cast<int>(out.avail.size());
  return out;
}

}  // namespace tsq::pickoracle

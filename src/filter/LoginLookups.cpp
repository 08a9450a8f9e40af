#include "filter/LoginLookups.h"

#include <QStringList>

#include "base/SqlQuote.h"
#include "base/Variant.h"
#include "entry/LoginContext.h"
#include "entry/Rights.h"
#include "suite/SuiteComponents.h"
#include "suite/lookup/DbLookups.h"

namespace tsq {

namespace {

QStringList column(AppConnection& db, const QString& sql, const QString& field) {
  QStringList values;
  RecordsetPtr rs = db.ExecuteWithProtect(sql);
  if (!rs) return values;
  for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) values << ToText(rs->Value(field)).trimmed();
  return values;
}

}  // namespace

QString LookupRightsCondition(int classId) {
  if (classId != 4 && classId != 5) return QString();
  const int user = GetCurrentUserID();
  AppConnectionPtr db = Connection();
  QStringList parts;
  if (!IsAdminUser()) {
    const QString subjects =
        QStringLiteral("(FUserID=%1 OR FUserID IN (SELECT FGroupID FROM t_Group WHERE FUserID=%1))")
            .arg(user);
    const QStringList ids =
        column(*db,
               QStringLiteral("SELECT DISTINCT FItemID FROM t_ItemRight WHERE FTypeID=%1 AND ")
                       .arg(classId) +
                   subjects,
               "FItemID");
    if (!ids.isEmpty()) {
      QStringList allowed;
      for (const QString& id : ids) allowed << QString::number(id.toLongLong());
      QString rights = "t1.FItemID IN (" + allowed.join(',') + ")";
      if (HasItemClassRight(classId)) {
        const QStringList classes = column(
            *db,
            QStringLiteral("SELECT FNumber FROM t_Item WHERE FItemClassID=%1 AND FDetail=0 AND "
                           "FItemID IN (")
                    .arg(classId) +
                allowed.join(',') + ")",
            "FNumber");
        for (const QString& number : classes)
          rights += " OR t1.FNumber LIKE " + SqlQuote(number + ".%");
      }
      parts << "(" + rights + ")";
    }
  }
  if (classId == 5) {
    auto info = CreateComponentAs<ItemInfo>(progid::kItemInfo);
    if (info->GetDataRight(GetPropsString(), user, ItemInfo::kStock))
      parts << QStringLiteral("CharIndex(',%1,',','+t1.FRightUserID+',')>0").arg(user);
  }
  return parts.join(" AND ");
}

std::shared_ptr<LookupProvider> MakeLoginLookups() {
  LookupSource source;
  source.connection = [] { return Connection(); };
  source.rightsCondition = LookupRightsCondition;
  source.refreshRights = [] { ResetRightsObject(); };
  return std::make_shared<DbLookups>(source);
}

}  // namespace tsq

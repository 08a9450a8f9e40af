#pragma once

#include <QStringList>
#include <functional>
#include <memory>

#include "db/AppConnection.h"
#include "db/DbBackend.h"

namespace tsq::test {

// A database that records every batch and answers from a function, to pin the exact SQL
// a routine sends and to feed it chosen values.
class RecordingBackend : public DbBackend {
 public:
  using Answer = std::function<RecordsetPtr(const QString& batch)>;
  explicit RecordingBackend(QStringList* batches, Answer answer)
      : batches_(batches), answer_(std::move(answer)) {}
  RecordsetPtr RunBatch(const QString& batch) override {
    batches_->append(batch);
    return answer_(batch);
  }
  const QString& DatabaseName() const override { return name_; }

 private:
  QStringList* batches_;
  Answer answer_;
  QString name_ = QStringLiteral("recording");
};

// A one-column record set with the given values (none = no rows).
inline RecordsetPtr OneColumn(const QString& field, const QList<QVariant>& values) {
  std::vector<QVariant> cells(values.begin(), values.end());
  return std::make_shared<Recordset>(std::vector<FieldInfo>{{field, FieldType::Number}},
                                     std::move(cells), QString());
}

inline AppConnectionPtr RecordingConnection(QStringList* batches, RecordingBackend::Answer answer) {
  return std::make_shared<AppConnection>(
      std::make_unique<RecordingBackend>(batches, std::move(answer)));
}

}  // namespace tsq::test

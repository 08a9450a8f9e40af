#pragma once

#include <QString>
#include <QTemporaryDir>

namespace tsq::test {

// A folder that lives as long as the test; databases and settings files go there.
class ScratchDir {
 public:
  ScratchDir();
  QString path(const QString& name) const;

 private:
  QTemporaryDir dir_;
};

}  // namespace tsq::test

#include "host/WindowPicture.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPixmap>
#include <QWidget>

#include "base/CheckedOutput.h"

namespace tsq::host {

void SaveWindowPicture(QWidget& window, const QString& path) {
  // The file is opened first, so that a name that cannot be written is said at once.
  CheckedOutput file(path);
  QByteArray encoded;
  QBuffer buffer(&encoded);
  buffer.open(QIODevice::WriteOnly);
  const QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
  if (!window.grab().save(&buffer, format.isEmpty() ? "png" : format.constData()))
    throw OutputError(QStringLiteral("cannot write %1: the picture could not be encoded as %2")
                          .arg(path, QString::fromLatin1(format)));
  file.Write(encoded);
  file.Commit();
}

}  // namespace tsq::host

#include "suite/export/FileBeside.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "suite/export/ExportWriter.h"

namespace tsq {

namespace {
QString ErrnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }
}  // namespace

QString WriteFailureText(const QString& path, const QString& reason) {
  return QStringLiteral("无法写入文件 %1：%2").arg(QDir::toNativeSeparators(path), reason);
}

FileBeside::FileBeside(const QString& target) : target_(QFileInfo(target).absoluteFilePath()) {
  const QFileInfo info(target_);
  if (info.fileName().isEmpty())
    throw ExportFailure(WriteFailureText(target_, QStringLiteral("没有给出文件名")));
  if (info.isDir())
    throw ExportFailure(WriteFailureText(target_, QStringLiteral("这是一个文件夹")));
  const QFileInfo folder(info.absolutePath());
  if (!folder.isDir())
    throw ExportFailure(WriteFailureText(
        target_,
        QStringLiteral("文件夹不存在：%1").arg(QDir::toNativeSeparators(folder.filePath()))));
  // A hidden name of our own in the same folder: the rename at the end then stays on one file
  // system and replaces the target in one step.
  for (int attempt = 0; attempt < 16; ++attempt) {
    const QString candidate =
        folder.absoluteFilePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') +
        QString::number(QRandomGenerator::global()->generate(), 36) + QStringLiteral(".part");
    QFile file(candidate);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
      temp_ = candidate;
      return;
    }
    if (!QFile::exists(candidate))
      throw ExportFailure(WriteFailureText(target_, file.errorString()));
  }
  throw ExportFailure(WriteFailureText(target_, QStringLiteral("无法建立临时文件")));
}

FileBeside::~FileBeside() { Discard(); }

void FileBeside::Commit() {
  if (done_) return;
  const QByteArray temp = QFile::encodeName(temp_);
  const int fd = ::open(temp.constData(), O_RDONLY);
  if (fd < 0) throw ExportFailure(WriteFailureText(target_, ErrnoText(errno)));
  // The data reaches the disk before the name does, so a crash never leaves the target
  // holding a file that was only partly written.
  const int synced = ::fsync(fd);
  const int syncError = errno;
  ::close(fd);
  if (synced != 0) throw ExportFailure(WriteFailureText(target_, ErrnoText(syncError)));
  if (std::rename(temp.constData(), QFile::encodeName(target_).constData()) != 0)
    throw ExportFailure(WriteFailureText(target_, ErrnoText(errno)));
  done_ = true;
}

void FileBeside::Discard() noexcept {
  if (done_) return;
  done_ = true;
  if (!temp_.isEmpty()) ::unlink(QFile::encodeName(temp_).constData());
}

}  // namespace tsq

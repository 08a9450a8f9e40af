#include "base/CheckedOutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tsq {

namespace {

constexpr qsizetype kBufferSize = 64 * 1024;

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

mode_t newFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

CheckedOutput::CheckedOutput() : name_(QStringLiteral("standard output")), fd_(STDOUT_FILENO) {
  // Text something else printed through the C library must come out before ours.
  std::fflush(stdout);
}

CheckedOutput::CheckedOutput(const QString& path) : name_(path) {
  if (path == QLatin1String("-")) {
    name_ = QStringLiteral("standard output");
    fd_ = STDOUT_FILENO;
    std::fflush(stdout);
    return;
  }
  if (path.isEmpty()) fail(QStringLiteral("no file name was given"));
  const QFileInfo info(path);
  if (info.isDir()) fail(QStringLiteral("it is a folder"));
  if (info.exists() && !info.isFile()) {
    // A device or a pipe cannot be replaced by renaming; write to it as it is.
    fd_ = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd_ < 0) fail(systemReason(errno));
    ownsFd_ = true;
    return;
  }
  // Through a symbolic link the file it points to is replaced, and the link stays.
  target_ = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
  const QFileInfo targetInfo(target_);
  const QString folder = targetInfo.absolutePath();
  if (!QFileInfo(folder).isDir())
    fail(QStringLiteral("the folder %1 does not exist").arg(QDir::toNativeSeparators(folder)));
  QByteArray pattern =
      QFile::encodeName(folder + QStringLiteral("/.") + targetInfo.fileName() + ".tmp-XXXXXX");
  fd_ = ::mkstemp(pattern.data());
  if (fd_ < 0) {
    const int error = errno;
    if (error == EACCES || error == EPERM || error == EROFS)
      fail(QStringLiteral("the folder %1 is not writable (%2)")
               .arg(QDir::toNativeSeparators(folder), systemReason(error)));
    fail(systemReason(error));
  }
  ownsFd_ = true;
  temp_ = QFile::decodeName(pattern);
  ::fcntl(fd_, F_SETFD, FD_CLOEXEC);
  struct stat existing {};
  const mode_t mode = ::stat(QFile::encodeName(target_).constData(), &existing) == 0
                          ? (existing.st_mode & 07777)
                          : newFileMode();
  ::fchmod(fd_, mode);
}

CheckedOutput::~CheckedOutput() {
  if (!done_) discard();
}

void CheckedOutput::Write(const char* data, qsizetype size) {
  if (done_) fail(QStringLiteral("the output was already closed"));
  buffer_.append(data, size);
  if (buffer_.size() >= kBufferSize) flushBuffer();
}

void CheckedOutput::flushBuffer() {
  const char* data = buffer_.constData();
  qsizetype left = buffer_.size();
  while (left > 0) {
    const ssize_t written = ::write(fd_, data, static_cast<size_t>(left));
    if (written < 0) {
      if (errno == EINTR) continue;
      fail(systemReason(errno));
    }
    if (written == 0) fail(QStringLiteral("nothing could be written"));
    data += written;
    left -= written;
  }
  buffer_.clear();
}

void CheckedOutput::Commit() {
  if (done_) return;
  flushBuffer();
  if (ownsFd_) {
    if (!temp_.isEmpty() && ::fsync(fd_) != 0) fail(systemReason(errno));
    const int closed = ::close(fd_);
    fd_ = -1;
    ownsFd_ = false;
    if (closed != 0) fail(systemReason(errno));
    if (!temp_.isEmpty()) {
      if (::rename(QFile::encodeName(temp_).constData(), QFile::encodeName(target_).constData()) !=
          0)
        fail(systemReason(errno));
      temp_.clear();
    }
  }
  done_ = true;
}

void CheckedOutput::Print(const QString& text) {
  CheckedOutput out;
  out.Write(text);
  out.Commit();
}

void CheckedOutput::discard() {
  done_ = true;
  buffer_.clear();
  if (ownsFd_ && fd_ >= 0) ::close(fd_);
  ownsFd_ = false;
  fd_ = -1;
  if (!temp_.isEmpty()) ::unlink(QFile::encodeName(temp_).constData());
  temp_.clear();
}

void CheckedOutput::fail(const QString& reason) {
  discard();
  throw OutputError(QStringLiteral("cannot write %1: %2").arg(name_, reason));
}

}  // namespace tsq

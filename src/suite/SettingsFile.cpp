#include "suite/SettingsFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <stdexcept>

namespace tsq {

namespace {

QString ValueText(const QVariant& value) {
  // An unquoted "a,b" in an INI file reads as a list.
  if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(QLatin1Char(','));
  return value.toString();
}

}  // namespace

SettingsFile::Entries SettingsFile::ReadSection(const QString& section) const {
  Entries entries;
  if (!QFileInfo(fileName_).isFile()) return entries;
  QSettings file(fileName_, QSettings::IniFormat);
  file.beginGroup(section);
  for (const QString& key : file.childKeys()) entries.emplace_back(key, ValueText(file.value(key)));
  file.endGroup();
  return entries;
}

void SettingsFile::WriteSection(const QString& section, const Entries& entries) const {
  const QFileInfo info(fileName_);
  if (fileName_.isEmpty() || info.isDir())
    throw std::runtime_error(
        QStringLiteral("the settings file %1 is not a file name").arg(fileName_).toStdString());
  if (!QDir().mkpath(info.absolutePath()))
    throw std::runtime_error(QStringLiteral("the folder of the settings file %1 cannot be made")
                                 .arg(fileName_)
                                 .toStdString());
  QSettings file(fileName_, QSettings::IniFormat);
  // QSettings writes the whole file under a temporary name and renames it over the old one.
  file.setAtomicSyncRequired(true);
  if (file.status() != QSettings::NoError)
    throw std::runtime_error(
        QStringLiteral("the settings file %1 cannot be read").arg(fileName_).toStdString());
  file.beginGroup(section);
  for (const auto& [key, value] : entries) file.setValue(key, value);
  file.endGroup();
  file.sync();
  if (file.status() != QSettings::NoError)
    throw std::runtime_error(
        QStringLiteral("the settings file %1 could not be written").arg(fileName_).toStdString());
}

QString SettingsFile::UserConfigFolder() {
  QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.config");
  const QString folder = base + QStringLiteral("/Tarn/TarnStockQuery");
  QDir().mkpath(folder);
  return folder;
}

}  // namespace tsq

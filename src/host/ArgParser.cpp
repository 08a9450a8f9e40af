#include "host/ArgParser.h"

#include "base/MessageText.h"

namespace tsq::host {

ArgParser::ArgParser(QStringList valueOptions, QStringList flagOptions)
    : valueOptions_(std::move(valueOptions)), flagOptions_(std::move(flagOptions)) {}

void ArgParser::parse(const QStringList& args) {
  for (int i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    if (!arg.startsWith("--")) {
      positional_ << arg;
      continue;
    }
    const QString name = arg.mid(2);
    if (flagOptions_.contains(name)) {
      flags_ << name;
    } else if (valueOptions_.contains(name)) {
      if (i + 1 >= args.size())
        throw std::invalid_argument(
            ("option --" + CutForMessage(name) + " needs a value").toStdString());
      values_[name] << args[++i];
    } else {
      throw std::invalid_argument(("unknown option --" + CutForMessage(name)).toStdString());
    }
  }
}

QString ArgParser::value(const QString& name, const QString& fallback) const {
  const QStringList list = values_.value(name);
  return list.isEmpty() ? fallback : list.last();
}

}  // namespace tsq::host

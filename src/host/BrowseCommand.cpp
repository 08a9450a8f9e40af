// stockquery browse --db FILE --query stock|avail [--user ID] [--set KEY=VALUE]... [--return]
//                   [--screenshot FILE.png] [--pdf FILE.pdf]
// Opens the result window of a report on a database, with the condition set a filter dialog
// of a fresh installation would hand over, changed by --set. With --screenshot the window is
// rendered off screen once its first node has run, the picture is written and the program ends;
// with --pdf the grid of the first node is printed to a PDF file the same way.
#include <QApplication>
#include <QDate>
#include <QFileInfo>
#include <QImageWriter>
#include <QTextStream>

#include "browse/BrowseBase.h"
#include "entry/LoginContext.h"
#include "host/ArgParser.h"
#include "host/Commands.h"
#include "host/PdfOutput.h"
#include "query/ReportRequest.h"

namespace {

void PrintReturned(QTextStream& out, const tsq::Dictionary& returned) {
  const QStringList fields = returned.Value("FieldsDesc").toStringList();
  out << fields.join('\t') << "\n";
  for (const QVariant& rowValue : returned.Value("Data").toList()) {
    const auto row = rowValue.value<tsq::Dictionary>();
    QStringList cells;
    for (const QString& field : fields) cells << row.Value(field).toString();
    out << cells.join('\t') << "\n";
  }
}

int runBrowse(const QStringList& args) {
  QTextStream out(stdout);
  QTextStream err(stderr);
  const QString usage = QStringLiteral(
      "usage: stockquery browse --db FILE --query stock|avail [--user ID] [--set KEY=VALUE]... "
      "[--return] [--screenshot FILE.png] [--pdf FILE.pdf]");
  tsq::host::ArgParser parser({"db", "query", "user", "set", "screenshot", "pdf"}, {"return"});
  try {
    parser.parse(args);
  } catch (const std::invalid_argument& e) {
    err << "stockquery browse: " << e.what() << "\n" << usage << "\n";
    return 2;
  }
  const QString query = parser.value("query");
  if (!parser.has("db") || (query != "stock" && query != "avail") ||
      !parser.positional().isEmpty()) {
    err << usage << "\n";
    return 2;
  }
  const QString screenshot = parser.value("screenshot");
  if (!screenshot.isEmpty() && !QImageWriter::supportedImageFormats().contains(
                                   QFileInfo(screenshot).suffix().toLower().toLatin1())) {
    err << "stockquery browse: cannot write a picture named " << screenshot
        << " (use a .png file name)\n";
    return 2;
  }
  const QString pdf = parser.value("pdf");
  if (screenshot.isEmpty() && pdf.isEmpty() && qEnvironmentVariableIsSet("TSQ_NO_DISPLAY")) {
    err << "stockquery browse: there is no display to show the window on; "
           "use --screenshot FILE.png to render it to a picture\n";
    return 2;
  }
  const int queryType = query == "stock" ? 1 : 2;
  tsq::Dictionary conditions;
  try {
    conditions = tsq::ConditionsFromSettings(queryType, parser.values("set"), QDate::currentDate());
  } catch (const std::invalid_argument& e) {
    err << "stockquery browse: " << e.what() << "\n";
    return 2;
  }
  try {
    tsq::OpenLoginOnDatabase(parser.value("db"), parser.value("user", "1"));
  } catch (const std::exception& e) {
    err << "stockquery browse: " << e.what() << "\n";
    return 1;
  }

  tsq::BrowseBase window;
  window.SetQueryType(queryType);
  window.SetFilter(conditions);
  window.SetReturnData(parser.has("return"));
  window.Load();
  if (!pdf.isEmpty()) {
    try {
      const int pages = tsq::host::WriteWindowPdf(window, pdf);
      out << pdf << ": " << pages << " pages\n";
    } catch (const std::exception& e) {
      err << "stockquery browse: " << e.what() << "\n";
      return 1;
    }
    if (screenshot.isEmpty()) return 0;
  }
  if (!screenshot.isEmpty()) {
    window.resize(1280, 720);
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    QApplication::processEvents();
    const bool saved = window.grab().save(screenshot);
    window.close();
    if (!saved) {
      err << "stockquery browse: could not write " << screenshot << "\n";
      return 1;
    }
    out << screenshot << "\n";
    return 0;
  }
  window.show();
  QObject::connect(&window, &tsq::BrowseBase::Unloaded, qApp, &QApplication::quit,
                   Qt::QueuedConnection);
  QApplication::exec();
  if (window.OK().toBool()) PrintReturned(out, window.ReturnRecordSet());
  return 0;
}

tsq::host::CommandRegistration reg(
    {"browse",
     "browse --db FILE --query stock|avail [--user ID] [--set KEY=VALUE]... [--return] "
     "[--screenshot FILE.png] [--pdf FILE.pdf]   result window of a report",
     runBrowse});

}  // namespace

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
#include <optional>

#include "base/CheckedOutput.h"
#include "base/MessageText.h"
#include "browse/BrowseBase.h"
#include "entry/LoginContext.h"
#include "entry/OpenLogin.h"
#include "host/ArgParser.h"
#include "host/CommandRights.h"
#include "host/Commands.h"
#include "host/PdfOutput.h"
#include "host/WindowPicture.h"
#include "query/ReportRequest.h"
#include "suite/prompt/HeadlessPrompts.h"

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
    err << "stockquery browse: cannot write a picture named " << tsq::CutForMessage(screenshot)
        << " (use a .png file name)\n";
    return 2;
  }
  const QString pdf = parser.value("pdf");
  if (!pdf.isEmpty() && QFileInfo(pdf).suffix().toLower() != QLatin1String("pdf")) {
    err << "stockquery browse: --pdf " << tsq::CutForMessage(pdf) << " does not end in .pdf\n";
    return 2;
  }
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
    // The window shows the report's rows: the query right, as the host asks it; a PDF is
    // printed pages and asks the print right as well.
    tsq::host::RequireRowRights(
        queryType, pdf.isEmpty() ? tsq::host::RowOutput::Reading : tsq::host::RowOutput::Print,
        parser.value("user", "1"));
  } catch (const std::exception& e) {
    err << "stockquery browse: " << e.what() << "\n";
    return 1;
  }

  // A picture is taken without anybody watching: whatever the window would ask or tell
  // goes to standard error instead of a message box that nobody could close.
  std::optional<tsq::ScopedHeadlessPrompts> headless;
  if (!screenshot.isEmpty() || !pdf.isEmpty()) headless.emplace();
  tsq::BrowseBase window;
  window.SetQueryType(queryType);
  window.SetFilter(conditions);
  window.SetReturnData(parser.has("return"));
  window.Load();
  if (!pdf.isEmpty()) {
    if (!headless->Said().isEmpty()) {
      err << "stockquery browse: the report failed; no PDF was written\n";
      return 1;
    }
    try {
      const int pages = tsq::host::WriteWindowPdf(window, pdf);
      tsq::CheckedOutput::Print(QStringLiteral("%1: %2 pages\n").arg(pdf).arg(pages));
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
    if (!headless->Said().isEmpty()) {
      // The report did not come out as it should; a picture of it would hide that.
      err << "stockquery browse: the report failed; no picture was written\n";
      window.close();
      return 1;
    }
    try {
      tsq::host::SaveWindowPicture(window, screenshot);
      window.close();
      tsq::CheckedOutput::Print(screenshot + QLatin1Char('\n'));
    } catch (const tsq::OutputError& e) {
      err << "stockquery browse: " << e.message() << "\n";
      return 1;
    }
    return 0;
  }
  window.show();
  QObject::connect(&window, &tsq::BrowseBase::Unloaded, qApp, &QApplication::quit,
                   Qt::QueuedConnection);
  QApplication::exec();
  if (window.OK().toBool()) {
    QString returned;
    QTextStream text(&returned);
    PrintReturned(text, window.ReturnRecordSet());
    text.flush();
    try {
      tsq::CheckedOutput::Print(returned);
    } catch (const tsq::OutputError& e) {
      err << "stockquery browse: " << e.message() << "\n";
      return 1;
    }
  }
  return 0;
}

tsq::host::CommandRegistration reg(
    {"browse",
     "browse --db FILE --query stock|avail [--user ID] [--set KEY=VALUE]... [--return] "
     "[--screenshot FILE.png] [--pdf FILE.pdf]   result window of a report",
     runBrowse, true});

}  // namespace

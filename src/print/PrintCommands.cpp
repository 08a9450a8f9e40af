#include "print/PrintCommands.h"

#include <QAction>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <stdexcept>

#include "entry/Rights.h"
#include "entry/Texts.h"
#include "print/GridPrinter.h"
#include "print/PageSetupDialog.h"
#include "print/PrintSettingsFile.h"
#include "suite/prompt/PromptService.h"
#include "suite/prompt/WindowRunner.h"

namespace tsq {

namespace {
const QString kName = QString::fromLatin1(PrintCommands::kFileName);
}

PrintCommands::PrintCommands(const GridPrintSource& source, QWidget* parent, TextSetter setTexts,
                             LongWorkRunner longWork)
    : source_(source),
      parent_(parent),
      setTexts_(std::move(setTexts)),
      longWork_(std::move(longWork)) {}

PrintCommands::~PrintCommands() = default;

PrintSettings& PrintCommands::Settings() {
  if (!settings_) {
    settings_ = std::make_unique<PrintSettings>();
    SetPrintFonts(*settings_);
    // An unreadable file leaves the engine's own settings.
    QString warning;
    try {
      warning = LoadPrintPageSettings(kName, *settings_);
      LoadPrintHeadFooter(kName, *settings_);
    } catch (const std::exception&) {
    }
    if (!warning.isEmpty())
      ShowPrompt(warning, Txt(QStringLiteral("Halden提示")), kOkOnly, PromptIcon::Warning);
  }
  return *settings_;
}

QPrinter& PrintCommands::Printer() {
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer_->setPageLayout(GridPrinter::PageLayoutOf(Settings()));
  printer_->setDocName(Settings().Title);
  return *printer_;
}

bool PrintCommands::MayPrint() const {
  if (CheckRight(rights::kSubsystem, rights::kStockQuery, rights::kPrint)) return true;
  ShowPrompt(Txt(QStringLiteral("你没有打印权限！")), Txt(QStringLiteral("Halden提示")), kOkOnly,
             PromptIcon::Information);
  return false;
}

void PrintCommands::SaveSettings() {
  try {
    SavePrintSettings(kName, Settings());
  } catch (const std::exception& e) {
    // The print itself does not depend on the file: say so and go on.
    ShowPrompt(QString::fromUtf8(e.what()), Txt(QStringLiteral("Halden提示")), kOkOnly,
               PromptIcon::Warning);
  }
}

bool PrintCommands::Print() {
  if (!MayPrint()) return false;
  PrintSettings& settings = Settings();
  if (setTexts_) setTexts_(settings);
  QPrinter& printer = Printer();
  QPrintDialog dialog(&printer, parent_);
  dialog.setObjectName(QStringLiteral("PrintDialog"));
  dialog.setWindowTitle(Txt(QStringLiteral("打印")));
  if (Windows().RunModal(dialog) != QDialog::Accepted) return false;
  const QString stopped = Txt(QStringLiteral("打印已取消"));
  if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
    // A file the user named is written whole or not at all.
    const LongWork kind{Txt(QStringLiteral("正在写 PDF 文件")), Txt(QStringLiteral("已排 %1 页")),
                        stopped};
    return RunLongWork(longWork_, kind, [&] {
      WriteGridPdf(source_, settings, printer.pageLayout(), printer.outputFileName());
    });
  }
  const bool range = printer.printRange() == QPrinter::PageRange;
  const LongWork kind{Txt(QStringLiteral("正在打印")), Txt(QStringLiteral("已印 %1 页")), stopped};
  return RunLongWork(longWork_, kind, [&] {
    GridPrinter(source_, settings)
        .Print(printer, range ? printer.fromPage() : 0, range ? printer.toPage() : 0, true);
  });
}

bool PrintCommands::Preview(bool& firstPreviewPending) {
  if (!MayPrint()) return false;
  PrintSettings& settings = Settings();
  if (setTexts_) setTexts_(settings);
  if (firstPreviewPending) {
    SaveSettings();
    firstPreviewPending = false;
  }
  try {
    LoadPrintHeadFooter(kName, settings);
  } catch (const std::exception&) {
  }
  QPrinter& printer = Printer();
  QPrintPreviewDialog dialog(&printer, parent_);
  dialog.setObjectName(QStringLiteral("PrintPreview"));
  dialog.setWindowTitle(Txt(QStringLiteral("打印预览")) + QStringLiteral(" - ") + settings.Title);
  const LongWork kind{Txt(QStringLiteral("正在生成打印预览")), Txt(QStringLiteral("已排 %1 页")),
                      Txt(QStringLiteral("打印预览已取消"))};
  QObject::connect(
      &dialog, &QPrintPreviewDialog::paintRequested, &dialog,
      [this, &settings, &kind, &dialog](QPrinter* target) {
        // Called from the preview's event handling: nothing may escape.
        try {
          // A preview the user stopped closes: a part of the pages would pass
          // for the whole.
          if (!RunLongWork(longWork_, kind, [&] { GridPrinter(source_, settings).Print(*target); }))
            QMetaObject::invokeMethod(&dialog, &QDialog::reject, Qt::QueuedConnection);
        } catch (const std::exception& e) {
          ShowPrompt(QString::fromUtf8(e.what()), Txt(QStringLiteral("Halden提示")), kOkOnly,
                     PromptIcon::Warning);
        }
      });
  // The preview's print and page setup buttons would open Qt's own dialogs (and, for a PDF,
  // a file dialog) past the window runner and the prompt service: they run ours instead.
  bool printAfter = false;
  for (QAction* action : dialog.findChildren<QAction*>()) {
    if (action->text() == QPrintPreviewDialog::tr("Print")) {
      QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
      QObject::connect(action, &QAction::triggered, &dialog, [&dialog, &printAfter] {
        printAfter = true;
        dialog.accept();
      });
    } else if (action->text() == QPrintPreviewDialog::tr("Page setup")) {
      QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
      QObject::connect(action, &QAction::triggered, &dialog, [this, &dialog] {
        if (!PageSetup()) return;
        Printer();
        if (auto* preview = dialog.findChild<QPrintPreviewWidget*>()) preview->updatePreview();
      });
    }
  }
  Windows().RunModal(dialog);
  // The preview's own page buttons may have changed the page.
  GridPrinter::TakePageLayout(printer.pageLayout(), settings);
  SaveSettings();
  if (printAfter) Print();
  return true;
}

bool PrintCommands::PageSetup() {
  PageSetupDialog dialog(Settings(), parent_);
  if (Windows().RunModal(dialog) != QDialog::Accepted) return false;
  PrintSettings& settings = Settings();
  const QString title = settings.Title, header = settings.Header, footer = settings.Footer;
  settings = dialog.Settings();
  settings.Title = title;
  settings.Header = header;
  settings.Footer = footer;
  // Kept at once: a user who set the page up expects it the next time, preview or not.
  SaveSettings();
  return true;
}

int PrintCommands::WritePdf(const QString& fileName) {
  if (!MayPrint()) return 0;
  PrintSettings& settings = Settings();
  if (setTexts_) setTexts_(settings);
  return WriteGridPdf(source_, settings, GridPrinter::PageLayoutOf(settings), fileName);
}

}  // namespace tsq

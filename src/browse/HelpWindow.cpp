#include "browse/HelpWindow.h"

#include <QKeyEvent>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "browse/WindowPlacement.h"
#include "entry/Texts.h"

namespace tsq {

namespace {

// Every command of the result window: its caption on the tool bar or in the menu, its key
// where it has one, and what it does.
const char* kResultHtml =
    "<h3>窗口</h3>"
    "<p>左边是分类树：用鼠标或方向键移到一个节点，右边的表格显示该节点的查询结果。表格中浅黄色的行"
    "是物料的小计行，最后一行是合计行；虚仓的明细行以浅绿色显示。把鼠标移到一行上，提示中显示"
    "该行的物料和基本库存数量。</p>"
    "<h3>工具栏与菜单</h3>"
    "<table border='1' cellspacing='0' cellpadding='3'>"
    "<tr><th>命令</th><th>快捷键</th><th>作用</th></tr>"
    "<tr><td>引出</td><td>Ctrl+E</td><td>把表格（含小计行和合计行）引出为 Excel 或 CSV "
    "文件（菜单：文件 &gt; 引出）。</td></tr>"
    "<tr><td>打印</td><td>Ctrl+P</td><td>打印表格；在打印对话框中可选择打印到 PDF 文件。"
    "</td></tr>"
    "<tr><td>打印设置</td><td></td><td>纸张、方向、页边距、页眉页脚、表格线和颜色"
    "（菜单：文件 &gt; 打印设置）。</td></tr>"
    "<tr><td>预览</td><td>Ctrl+Shift+P</td><td>打印预览；预览中也可打印和打印设置。</td></tr>"
    "<tr><td>搜索</td><td>Ctrl+F</td><td>按条件查找下一条符合的记录并移到该行。</td></tr>"
    "<tr><td>排序</td><td>Ctrl+Shift+S</td><td>按一列或多列排序。双击列标题也可按该列排序，"
    "再双击改为反向；列标题上的箭头表示当前的排序列和方向。中文按拼音排序。</td></tr>"
    "<tr><td>查找</td><td>Ctrl+Shift+F</td><td>只显示符合条件的记录，小计和合计重新计算；"
    "不填条件即显示全部记录。</td></tr>"
    "<tr><td>过滤</td><td>Ctrl+L</td><td>重新打开过滤条件窗口，按新条件查询。</td></tr>"
    "<tr><td>刷新</td><td>F5</td><td>按当前节点重新查询。</td></tr>"
    "<tr><td>联查</td><td>Ctrl+J</"
    "td><td>（菜单：联查库存卡片）打开当前行的库存卡片：期初、计入该行的每张单据和结存；"
    "双击单据行把单据交给宿主程序。</td></tr>"
    "<tr><td>校对</td><td></td><td>（即时库存查询）重新计算即时库存，然后刷新"
    "（菜单：查看 &gt; 校对即时库存）。</td></tr>"
    "<tr><td>精度</td><td></td><td>设置数量和单价显示的小数位数；汇总行精度设置（菜单：格式）"
    "设置小计行和合计行的小数位数。</td></tr>"
    "<tr><td>显示/隐藏列</td><td>Ctrl+H</td><td>选择表格中显示哪些列。</td></tr>"
    "<tr><td>恢复预设列宽</td><td></td><td>所有列恢复为预设宽度。</td></tr>"
    "<tr><td>自动列宽</td><td></td><td>所有列按内容调整宽度，并忘记保存的列宽；双击列标题"
    "右边的分隔线只调整该列。</td></tr>"
    "<tr><td>返回绝对值数量</td><td></td><td>返回选中的物料时，数量取绝对值。</td></tr>"
    "<tr><td>数量列位零不显示</td><td></td><td>数量只显示有效的小数位。</td></tr>"
    "<tr><td>表格字体</td><td></td><td>选择表格的字体和字号（菜单：格式）。</td></tr>"
    "<tr><td>帮助手册</td><td>F1</td><td>打开本帮助。</td></tr>"
    "<tr><td>返回</td><td>回车</td><td>（选择模式）把选中的行返回给调用的单据；也可以双击行。"
    "</td></tr>"
    "<tr><td>退出</td><td>Esc</td><td>关闭窗口。</td></tr>"
    "</table>"
    "<h3>列宽和窗口</h3>"
    "<p>拖动列标题之间的分隔线可调整列宽；拖动过的列宽会保存，其他列每次按内容调整宽度。"
    "窗口关闭时，表格字体、列宽、显示选项以及窗口的大小、位置和左右两栏的宽度会按用户和报表"
    "保存下来，下次打开时恢复。</p>"
    "<h3>较长的查询</h3>"
    "<p>查询进行时，状态栏显示已取的行数和已用的时间；点击状态栏上的“取消”或按 Esc "
    "可停止查询，窗口保持查询前的内容。</p>";

// The picking window a bill opens to choose stock rows.
const char* kPickingHtml =
    "<h2>选择库存</h2>"
    "<p>单据调用本窗口选择库存记录。窗口上方显示选择的条件（物料、仓库、批号、仓位），"
    "表格按物料代码、仓库代码、仓位和批号排列，最后一行是合计行。</p>"
    "<table border='1' cellspacing='0' cellpadding='3'>"
    "<tr><th>操作</th><th>作用</th></tr>"
    "<tr><td>回车</td><td>选取光标所在的行；用 Ctrl 或 Shift 选了多行时，选取这些行。"
    "光标在标题行或合计行上时不选取。</td></tr>"
    "<tr><td>双击</td><td>选取双击的行。</td></tr>"
    "<tr><td>Ctrl+单击、Shift+单击</td><td>选择多行。</td></tr>"
    "<tr><td>方向键、PageUp、PageDown、Ctrl+Home、Ctrl+End</td><td>移动光标。</td></tr>"
    "<tr><td>F1</td><td>打开本帮助。</td></tr>"
    "<tr><td>Esc</td><td>不选取，关闭窗口。</td></tr>"
    "</table>";

}  // namespace

QString HelpWindow::TopicHtml(const QString& topic) {
  if (topic == QLatin1String("TarnStockQuery.BrowseBase"))
    return QStringLiteral(
               "<h2>即时库存查询</h2><p>按仓库或物料分类查看各物料的即时库存"
               "（基本单位和常用单位），可按批次、辅助属性和仓库展开。</p>") +
           QString::fromUtf8(kResultHtml);
  if (topic == QLatin1String("TarnStockQuery.BrowseBase1"))
    return QStringLiteral(
               "<h2>可用库存查询</h2><p>按物料分类查看各物料的库存数量、采购在订量、"
               "销售在订量和可用库存量（基本单位和常用单位）。</p>") +
           QString::fromUtf8(kResultHtml);
  if (topic == QLatin1String(kPickingTopic)) return QString::fromUtf8(kPickingHtml);
  return QStringLiteral("<p>没有找到帮助主题 %1。</p>").arg(topic.toHtmlEscaped());
}

HelpWindow::HelpWindow(const QString& helpFile, const QString& topic, QWidget* parent)
    : QWidget(parent, Qt::Window), topic_(topic) {
  setObjectName(QStringLiteral("HelpWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  // The help file's name is the suite's; the user reads which help this is.
  setProperty("helpFile", helpFile);
  setWindowTitle(Txt(QStringLiteral("帮助")));
  auto* layout = new QVBoxLayout(this);
  auto* browser = new QTextBrowser(this);
  browser->setObjectName(QStringLiteral("txtHelp"));
  browser->setHtml(TopicHtml(topic));
  layout->addWidget(browser);
  resize(640, 560);
}

void HelpWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (placed_) return;
  placed_ = true;
  // Beside the window it helps with where there is room, and always wholly on the screen.
  if (QWidget* owner = parentWidget()) {
    const QRect frame = owner->window()->frameGeometry();
    move(frame.right() - width() - 40, frame.top() + 60);
  }
  KeepOnScreen(*this);
}

void HelpWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace tsq

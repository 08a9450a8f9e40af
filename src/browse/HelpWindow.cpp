#include "browse/HelpWindow.h"

#include <QTextBrowser>
#include <QVBoxLayout>

#include "entry/Texts.h"

namespace tsq {

namespace {
const char* kCommonHtml =
    "<h3>窗口</h3>"
    "<p>左边是分类树：点击一个节点，右边的表格显示该节点的查询结果。表格中浅黄色的行是物料的"
    "小计行，最后一行是合计行；虚仓的明细行以浅绿色显示。</p>"
    "<h3>工具栏与菜单</h3>"
    "<ul>"
    "<li><b>刷新</b>：按当前节点重新查询。</li>"
    "<li><b>数量列位零不显示</b>：数量只显示有效的小数位。</li>"
    "<li><b>返回绝对值数量</b>：返回选中的物料时，数量取绝对值。</li>"
    "<li><b>恢复预设列宽</b>：所有列恢复为预设宽度。</li>"
    "<li><b>返回</b>（选择模式）：把选中的行返回给调用的单据；也可以按回车或双击行。</li>"
    "</ul>"
    "<p>把鼠标移到一行上，提示中显示该行的物料和基本库存数量；双击列标题可按该列排序。</p>"
    "<p>窗口关闭时，表格字体、列宽和显示选项会保存下来，下次打开时恢复。</p>";
}  // namespace

QString HelpWindow::TopicHtml(const QString& topic) {
  if (topic == QLatin1String("TarnStockQuery.BrowseBase"))
    return QStringLiteral(
               "<h2>即时库存查询</h2><p>按仓库或物料分类查看各物料的即时库存"
               "（基本单位和常用单位），可按批次、辅助属性和仓库展开。</p>") +
           QString::fromUtf8(kCommonHtml);
  if (topic == QLatin1String("TarnStockQuery.BrowseBase1"))
    return QStringLiteral(
               "<h2>可用库存查询</h2><p>按物料分类查看各物料的库存数量、采购在订量、"
               "销售在订量和可用库存量（基本单位和常用单位）。</p>") +
           QString::fromUtf8(kCommonHtml);
  return QStringLiteral("<p>没有找到帮助主题 %1。</p>").arg(topic.toHtmlEscaped());
}

HelpWindow::HelpWindow(const QString& helpFile, const QString& topic, QWidget* parent)
    : QWidget(parent, Qt::Window), topic_(topic) {
  setObjectName(QStringLiteral("HelpWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(Txt(QStringLiteral("帮助")) + QStringLiteral(" - ") + helpFile);
  auto* layout = new QVBoxLayout(this);
  auto* browser = new QTextBrowser(this);
  browser->setObjectName(QStringLiteral("txtHelp"));
  browser->setHtml(TopicHtml(topic));
  layout->addWidget(browser);
  resize(520, 420);
}

}  // namespace tsq

#include "host/host/PickingSection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "TarnStockQuery/StockQueryFace.h"
#include "base/Variant.h"
#include "db/AppConnection.h"
#include "suite/prompt/PromptService.h"

namespace tsq::host {

namespace {

QComboBox* lookupBox(QWidget* parent, const char* name) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  // A value may be picked from the list or typed: the host passes what stands there.
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  box->setMinimumContentsLength(18);
  return box;
}

// The id of an entry "id  number name", or the text as typed.
QString idOf(const QComboBox* box) {
  const int index = box->findText(box->currentText());
  if (index >= 0 && box->itemData(index).isValid()) return box->itemData(index).toString();
  return box->currentText().trimmed();
}

void fill(QComboBox* box, AppConnection& db, const QString& sql) {
  box->clear();
  RecordsetPtr rs = db.ExecuteWithProtect(sql);
  for (rs ? rs->MoveFirst() : void(); rs && !rs->Eof(); rs->MoveNext())
    box->addItem(QStringLiteral("%1  %2 %3")
                     .arg(ToText(rs->Value(0)), ToText(rs->Value(1)), ToText(rs->Value(2))),
                 ToText(rs->Value(0)));
}

}  // namespace

PickingSection::PickingSection(std::function<StockQueryFace*()> face, QWidget* parent)
    : QGroupBox(QStringLiteral("选择窗口 (显示模式 2 及以上)"), parent), face_(std::move(face)) {
  setObjectName("fraPicking");
  cmbQuery_ = new QComboBox(this);
  cmbQuery_->setObjectName("cmbPickQuery");
  cmbQuery_->addItem(QStringLiteral("库存查询 (Show)"), 1);
  cmbQuery_->addItem(QStringLiteral("可用库存查询 (ShowAvail)"), 2);
  cmbMode_ = new QComboBox(this);
  cmbMode_->setObjectName("cmbPickMode");
  const char16_t* modes[] = {u"2 指定物料",
                             u"3 指定仓库",
                             u"4 指定物料和批号",
                             u"5 指定仓库和仓位",
                             u"6 指定物料、批号、仓库和仓位",
                             u"7 指定物料和辅助属性"};
  for (int m = 0; m < 6; ++m) cmbMode_->addItem(QString::fromUtf16(modes[m]), m + 2);
  cmbMaterial_ = lookupBox(this, "cmbPickMaterial");
  cmbStock_ = lookupBox(this, "cmbPickStock");
  cmbBatch_ = lookupBox(this, "cmbPickBatch");
  cmbPlace_ = lookupBox(this, "cmbPickPlace");
  cmbAuxProp_ = lookupBox(this, "cmbPickAuxProp");
  txtFilter_ = new QLineEdit(this);
  txtFilter_->setObjectName("txtPickFilter");
  txtFilter_->setPlaceholderText(QStringLiteral("例如 t1.FQtyDecimal>0 (宿主程序的 SQL 条件)"));
  chkReturnData_ = new QCheckBox(QStringLiteral("返回选中的行 (ReturnData)"), this);
  chkReturnData_->setObjectName("chkPickReturnData");
  chkReturnData_->setChecked(true);
  auto* cmdPick = new QPushButton(QStringLiteral("打开选择窗口"), this);
  cmdPick->setObjectName("cmdPick");

  auto* grid = new QGridLayout(this);
  auto label = [this](const QString& text) { return new QLabel(text, this); };
  grid->addWidget(label(QStringLiteral("查询:")), 0, 0);
  grid->addWidget(cmbQuery_, 0, 1);
  grid->addWidget(label(QStringLiteral("显示模式:")), 0, 2);
  grid->addWidget(cmbMode_, 0, 3);
  grid->addWidget(label(QStringLiteral("物料 FMaterialID:")), 1, 0);
  grid->addWidget(cmbMaterial_, 1, 1);
  grid->addWidget(label(QStringLiteral("批号 FBatchNo:")), 1, 2);
  grid->addWidget(cmbBatch_, 1, 3);
  grid->addWidget(label(QStringLiteral("仓库 FStockID:")), 2, 0);
  grid->addWidget(cmbStock_, 2, 1);
  grid->addWidget(label(QStringLiteral("仓位 FSPID:")), 2, 2);
  grid->addWidget(cmbPlace_, 2, 3);
  grid->addWidget(label(QStringLiteral("辅助属性 FAuxPropID:")), 3, 0);
  grid->addWidget(cmbAuxProp_, 3, 1);
  grid->addWidget(label(QStringLiteral("附加条件 Filter:")), 3, 2);
  grid->addWidget(txtFilter_, 3, 3);
  grid->addWidget(chkReturnData_, 4, 0, 1, 2);
  grid->addWidget(cmdPick, 4, 3);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);

  connect(cmdPick, &QPushButton::clicked, this, [this] { Run(); });
  connect(cmbMaterial_, &QComboBox::currentIndexChanged, this, [this] { fillBatches(); });
  connect(cmbMode_, &QComboBox::currentIndexChanged, this, [this] { modeChanged(); });
  modeChanged();
}

void PickingSection::modeChanged() {
  // Only the values the mode reads are asked for; the others are greyed.
  const int mode = cmbMode_->currentData().toInt();
  cmbMaterial_->setEnabled(mode == 2 || mode == 4 || mode == 6 || mode == 7);
  cmbStock_->setEnabled(mode == 3 || mode == 5 || mode == 6);
  cmbBatch_->setEnabled(mode == 4 || mode == 6);
  cmbPlace_->setEnabled(mode == 5 || mode == 6);
  cmbAuxProp_->setEnabled(mode == 7);
}

void PickingSection::Fill(const QString& databasePath) {
  databasePath_ = databasePath;
  try {
    AppConnectionPtr db = AppConnection::Open(databasePath);
    fill(cmbMaterial_, *db,
         "SELECT FItemID,FNumber,FName FROM t_ICItem WHERE FItemID IN (SELECT FItemID FROM "
         "ICInventory) ORDER BY FNumber");
    fill(cmbStock_, *db, "SELECT FItemID,FNumber,FName FROM t_Stock ORDER BY FNumber");
    fill(cmbPlace_, *db, "SELECT FSPID,FNumber,FName FROM t_StockPlace ORDER BY FSPID");
    fill(cmbAuxProp_, *db, "SELECT FItemID,FNumber,FName FROM t_AuxItem ORDER BY FItemID");
    cmbAuxProp_->insertItem(0, QStringLiteral("0  (不限)"), QStringLiteral("0"));
    cmbAuxProp_->setCurrentIndex(0);
  } catch (const std::exception&) {
    // A database without these tables leaves the lists empty; values can still be typed.
  }
  fillBatches();
}

void PickingSection::fillBatches() {
  cmbBatch_->clear();
  cmbBatch_->addItem(QString(), QString());
  bool isId = false;
  const int material = idOf(cmbMaterial_).toInt(&isId);
  if (databasePath_.isEmpty() || !isId) return;
  try {
    AppConnectionPtr db = AppConnection::Open(databasePath_);
    RecordsetPtr rs = db->ExecuteWithProtect(
        "SELECT DISTINCT FBatchNo FROM ICInventory WHERE FBatchNo<>'' AND FItemID=" +
        QString::number(material) + " ORDER BY FBatchNo");
    for (rs ? rs->MoveFirst() : void(); rs && !rs->Eof(); rs->MoveNext())
      cmbBatch_->addItem(ToText(rs->Value(0)), ToText(rs->Value(0)));
  } catch (const std::exception&) {
  }
}

void PickingSection::Run() {
  StockQueryFace* face = face_ ? face_() : nullptr;
  if (!face) {
    ShowPrompt(QStringLiteral("请先登录一个数据库。"), QStringLiteral("Halden提示"), kOkOnly,
               PromptIcon::Information);
    return;
  }
  const int mode = cmbMode_->currentData().toInt();
  DictionaryPtr dict = std::make_shared<Dictionary>();
  if (cmbMaterial_->isEnabled()) dict->SetValue("FMaterialID", idOf(cmbMaterial_));
  if (cmbStock_->isEnabled()) dict->SetValue("FStockID", idOf(cmbStock_));
  if (cmbPlace_->isEnabled()) dict->SetValue("FSPID", idOf(cmbPlace_));
  if (cmbBatch_->isEnabled()) dict->SetValue("FBatchNo", cmbBatch_->currentText());
  if (cmbAuxProp_->isEnabled()) dict->SetValue("FAuxPropID", idOf(cmbAuxProp_));
  QString filter = txtFilter_->text();
  face->ReturnData(chkReturnData_->isChecked());
  try {
    if (cmbQuery_->currentData().toInt() == 1)
      face->Show(static_cast<qint16>(mode), dict, filter);
    else
      face->ShowAvail(static_cast<qint16>(mode), dict, filter);
  } catch (const std::exception& e) {
    ShowPrompt(QString::fromUtf8(e.what()), QStringLiteral("Halden提示"), kOkOnly,
               PromptIcon::Warning);
  }
  emit Finished();
}

}  // namespace tsq::host

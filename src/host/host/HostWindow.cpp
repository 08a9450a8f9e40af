#include "host/host/HostWindow.h"
#include "host/host/PickingSection.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <stdexcept>

#include <QPointer>

#include "TarnStockQuery/StockQueryFace.h"
#include "base/Variant.h"
#include "db/AppConnection.h"
#include "db/demo/DemoDatabase.h"
#include "db/odbc/ConnectionString.h"
#include "entry/LoginContext.h"
#include "host/host/BillLinesWindow.h"
#include "suite/PropsString.h"
#include "suite/SuiteComponents.h"
#include "suite/prompt/PromptService.h"
#include "suite/prompt/WindowRunner.h"

namespace tsq::host {

QString EnsureDemoDatabase() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  const QString path = QDir(folder).filePath("demo.db");
  if (QFileInfo::exists(path)) return path;
  if (!QDir().mkpath(folder)) throw DbError("cannot create the data folder " + folder);
  demo::CreateDemoDatabase(path);
  return path;
}

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  return b;
}

QLineEdit* edit(QWidget* parent, const char* name, const QString& text = QString()) {
  auto* e = new QLineEdit(text, parent);
  e->setObjectName(name);
  return e;
}

}  // namespace

HostWindow::HostWindow(const QString& databasePath, int userId, QWidget* parent)
    : QMainWindow(parent) {
  setObjectName("frmHost");
  setWindowTitle(QStringLiteral("库存管理 - 演示宿主"));
  auto* central = new QWidget(this);
  setCentralWidget(central);

  auto* loginBox = new QGroupBox(QStringLiteral("登录"), central);
  // A file path, or an ODBC connection string (DSN=... or DRIVER=...) for a server, opened
  // with Enter. The password goes in its own field and is never shown.
  txtDatabase_ = edit(loginBox, "txtDatabase");
  txtDatabase_->setPlaceholderText(
      QStringLiteral("数据库文件，或 ODBC 连接串 (DSN=...;UID=... 或 DRIVER=...)"));
  txtPassword_ = edit(loginBox, "txtPassword");
  txtPassword_->setEchoMode(QLineEdit::Password);
  txtPassword_->setPlaceholderText(QStringLiteral("服务器密码"));
  txtPassword_->setMaximumWidth(140);
  auto* cmdDatabase = button(loginBox, "cmdDatabase", QStringLiteral("选择数据库..."));
  auto* cmdDemo = button(loginBox, "cmdDemo", QStringLiteral("演示数据库"));
  cmbUser_ = new QComboBox(loginBox);
  cmbUser_->setObjectName("cmbUser");
  cmbUser_->setMinimumContentsLength(16);
  lblLogin_ = new QLabel(loginBox);
  lblLogin_->setObjectName("lblLogin");
  auto* dbRow = new QHBoxLayout;
  dbRow->addWidget(txtDatabase_, 1);
  dbRow->addWidget(txtPassword_);
  dbRow->addWidget(cmdDatabase);
  dbRow->addWidget(cmdDemo);
  auto* loginForm = new QFormLayout(loginBox);
  loginForm->addRow(QStringLiteral("数据库:"), dbRow);
  loginForm->addRow(QStringLiteral("用户:"), cmbUser_);
  loginForm->addRow(QString(), lblLogin_);

  auto* reportBox = new QGroupBox(QStringLiteral("报表"), central);
  chkShowInBill_ = new QCheckBox(QStringLiteral("等待结果窗口 (ShowInBill = 1)"), reportBox);
  chkShowInBill_->setObjectName("chkShowInBill");
  chkReturnData_ = new QCheckBox(QStringLiteral("返回选中的行 (ReturnData)"), reportBox);
  chkReturnData_->setObjectName("chkReturnData");
  auto* cmdShow = cmdShow_ = button(reportBox, "cmdShow", QStringLiteral("库存查询"));
  auto* cmdShowAvail = cmdShowAvail_ =
      button(reportBox, "cmdShowAvail", QStringLiteral("可用库存查询"));
  auto* reportLayout = new QGridLayout(reportBox);
  reportLayout->addWidget(chkShowInBill_, 0, 0);
  reportLayout->addWidget(chkReturnData_, 1, 0);
  reportLayout->addWidget(cmdShow, 0, 1);
  reportLayout->addWidget(cmdShowAvail, 1, 1);

  auto* returnedBox = new QGroupBox(QStringLiteral("返回的行"), central);
  lblOK_ = new QLabel(QStringLiteral("OK = False"), returnedBox);
  lblOK_->setObjectName("lblOK");
  tblRows_ = new QTableWidget(returnedBox);
  tblRows_->setObjectName("tblRows");
  tblRows_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tblRows_->setMinimumHeight(150);
  auto* returnedLayout = new QVBoxLayout(returnedBox);
  returnedLayout->addWidget(lblOK_);
  returnedLayout->addWidget(tblRows_, 1);

  auto* qtyBox = new QGroupBox(QStringLiteral("数量"), central);
  txtStock_ = edit(qtyBox, "txtStock");
  txtItem_ = edit(qtyBox, "txtItem");
  txtBatch_ = edit(qtyBox, "txtBatch");
  auto* cmdQty = cmdQty_ = button(qtyBox, "cmdGetQty", QStringLiteral("GetQty"));
  lblQty_ = new QLabel(qtyBox);
  lblQty_->setObjectName("lblQty");
  auto* cmdLimited = cmdLimited_ =
      button(qtyBox, "cmdSignQtyLimited", QStringLiteral("SignQtyLimited"));
  lblLimited_ = new QLabel(qtyBox);
  lblLimited_->setObjectName("lblLimited");
  auto* qtyLayout = new QGridLayout(qtyBox);
  qtyLayout->addWidget(new QLabel(QStringLiteral("仓库代码:"), qtyBox), 0, 0);
  qtyLayout->addWidget(txtStock_, 0, 1);
  qtyLayout->addWidget(new QLabel(QStringLiteral("物料代码:"), qtyBox), 0, 2);
  qtyLayout->addWidget(txtItem_, 0, 3);
  qtyLayout->addWidget(new QLabel(QStringLiteral("批号:"), qtyBox), 0, 4);
  qtyLayout->addWidget(txtBatch_, 0, 5);
  qtyLayout->addWidget(cmdQty, 1, 0);
  qtyLayout->addWidget(lblQty_, 1, 1, 1, 2);
  qtyLayout->addWidget(cmdLimited, 1, 3);
  qtyLayout->addWidget(lblLimited_, 1, 4, 1, 2);

  picking_ = new PickingSection([this] { return face_.get(); }, central);

  auto* layout = new QVBoxLayout(central);
  layout->addWidget(loginBox);
  layout->addWidget(reportBox);
  layout->addWidget(picking_);
  layout->addWidget(returnedBox, 1);
  layout->addWidget(qtyBox);
  statusBar()->showMessage(QStringLiteral("就绪"));
  resize(760, 780);

  connect(cmdDatabase, &QPushButton::clicked, this, [this] { chooseDatabase(); });
  connect(cmdDemo, &QPushButton::clicked, this, [this] {
    try {
      openDatabase(EnsureDemoDatabase(), cmbUser_->currentData().toInt());
    } catch (const std::exception& e) {
      ShowPrompt(QString::fromUtf8(e.what()), QStringLiteral("Halden提示"), kOkOnly,
                 PromptIcon::Warning);
    }
  });
  auto openTyped = [this] {
    const QString typed = txtDatabase_->text().trimmed();
    // The field shows a server's string with its password masked; Enter on it unchanged
    // reopens the same connection.
    openDatabase(typed == odbc::MaskPasswords(database_) ? database_ : typed,
                 cmbUser_->currentData().toInt());
  };
  connect(txtDatabase_, &QLineEdit::returnPressed, this, openTyped);
  connect(txtPassword_, &QLineEdit::returnPressed, this, openTyped);
  connect(cmbUser_, &QComboBox::activated, this, [this] { login(); });
  connect(cmdShow, &QPushButton::clicked, this, [this] { RunReport(1); });
  connect(cmdShowAvail, &QPushButton::clicked, this, [this] { RunReport(2); });
  connect(picking_, &PickingSection::Finished, this, [this] { showReturned(); });
  connect(cmdQty, &QPushButton::clicked, this, [this] { AskQty(); });
  connect(cmdLimited, &QPushButton::clicked, this, [this] { AskSignQtyLimited(); });

  openDatabase(databasePath, userId);
}

HostWindow::~HostWindow() = default;

QString HostWindow::DatabasePath() const { return txtDatabase_->text(); }

void HostWindow::chooseDatabase() {
  PromptRequest request;
  request.kind = PromptRequest::Kind::OpenFile;
  request.title = QStringLiteral("选择数据库");
  request.defaultText = txtDatabase_->text();
  request.fileFilter = QStringLiteral("SQLite (*.db *.sqlite);;* (*)");
  const QString path = Prompts().AskFile(request);
  if (!path.isEmpty()) openDatabase(path, cmbUser_->currentData().toInt());
}

void HostWindow::openDatabase(const QString& path, int preferredUser) {
  // Nothing of the previous database stays on screen as if it were this one's.
  setLoggedIn(false, QStringLiteral("正在打开数据库 ") + path);
  cmbUser_->clear();
  database_ = path;
  if (odbc::LooksLikeConnectionString(path) && !txtPassword_->text().isEmpty()) {
    odbc::ConnectionAttributes attributes;
    try {
      attributes = odbc::ParseConnectionString(path);
    } catch (const std::invalid_argument&) {
    }
    if (!attributes.isEmpty() && odbc::AttributeValue(attributes, "PWD").isNull()) {
      attributes.append({QStringLiteral("PWD"), txtPassword_->text()});
      database_ = odbc::MakeConnectionString(attributes);
    }
  }
  txtDatabase_->setText(odbc::MaskPasswords(database_));
  try {
    AppConnectionPtr db = AppConnection::Open(database_);
    RecordsetPtr users =
        db->ExecuteWithProtect("SELECT FUserID,FName FROM t_User ORDER BY FUserID");
    for (users ? users->MoveFirst() : void(); users && !users->Eof(); users->MoveNext()) {
      const int id = ToLong(users->Value("FUserID"));
      cmbUser_->addItem(QStringLiteral("%1 %2").arg(id).arg(ToText(users->Value("FName"))), id);
    }
  } catch (const std::exception& e) {
    setLoggedIn(false, QStringLiteral("数据库不能打开: ") + QString::fromUtf8(e.what()));
    return;
  }
  picking_->Fill(database_);
  const int index = cmbUser_->findData(preferredUser);
  if (index < 0 && preferredUser > 0) {
    // Never another identity than the one asked for: the user chooses one from the list.
    cmbUser_->setCurrentIndex(-1);
    setLoggedIn(false, QStringLiteral("用户 %1 在此数据库中不存在，请选择用户").arg(preferredUser));
    return;
  }
  cmbUser_->setCurrentIndex(index >= 0 ? index : 0);
  login();
}

void HostWindow::setLoggedIn(bool on, const QString& why) {
  for (QPushButton* b : {cmdShow_, cmdShowAvail_, cmdQty_, cmdLimited_}) b->setEnabled(on);
  // Picking runs through the component too.
  if (picking_) picking_->setEnabled(on);
  if (on) {
    statusBar()->showMessage(QStringLiteral("就绪"));
    return;
  }
  face_.reset();
  lblLogin_->setText(why);
  lblOK_->setText(QStringLiteral("OK = False"));
  tblRows_->clear();
  tblRows_->setRowCount(0);
  tblRows_->setColumnCount(0);
  lblQty_->clear();
  lblLimited_->clear();
  statusBar()->showMessage(why);
}

void HostWindow::login() {
  const QString user = QString::number(cmbUser_->currentData().toInt());
  const QString props = MakePropsString(
      {{props::kUserID, user},
       {odbc::LooksLikeConnectionString(database_) ? props::kConnectionString : props::kDBPath,
        database_},
       {props::kAcctName, QStringLiteral("演示账套")},
       {props::kLanguage, QStringLiteral("chs")}});
  CreateComponentAs<ShareProps>(progid::kShareProps)
      ->SetProperty(QCoreApplication::applicationPid(), "PropsString", props);
  // A new face opens the login's database as the process's connection, as the suite's
  // programs create the component afresh for a new login.
  face_ = std::make_unique<StockQueryFace>();
  // A bill line double-clicked in a stock card: the host shows that bill.
  // A report window may outlive this one: the bill window then has no host to hang on.
  face_->OnBillActivated([self = QPointer<HostWindow>(this)](qint32 billId, qint32 tranType) {
    if (!self) return;
    auto* bill = new BillLinesWindow(billId, tranType, self);
    Windows().ShowModeless(*bill);
  });
  QString why;
  if (!VerifyLogin(&why)) {
    setLoggedIn(false, why);
    return;
  }
  lblLogin_->setText(QStringLiteral("已登录: 用户 ") + cmbUser_->currentText());
  // Answers of the previous login are not this login's.
  lblQty_->clear();
  lblLimited_->clear();
  setLoggedIn(true);
}

void HostWindow::RunReport(int queryType) {
  if (!face_) return;
  face_->ReturnData(chkReturnData_->isChecked());
  DictionaryPtr dict = std::make_shared<Dictionary>();
  if (chkShowInBill_->isChecked()) dict->SetValue("ShowInBill", 1);
  try {
    if (queryType == 1)
      face_->Show(0, dict);
    else
      face_->ShowAvail(0, dict);
  } catch (const std::exception& e) {
    ShowPrompt(QString::fromUtf8(e.what()), QStringLiteral("Halden提示"), kOkOnly,
               PromptIcon::Warning);
  }
  showReturned();
}

void HostWindow::showReturned() {
  lblOK_->setText(QStringLiteral("OK = ") + (ToBoolean(face_->OK()) ? "True" : "False"));
  DictionaryPtr rows = face_->ReturnRecordSet();
  tblRows_->clear();
  tblRows_->setRowCount(0);
  tblRows_->setColumnCount(0);
  if (!rows) return;
  const QStringList fields = rows->Value("FieldsDesc").toStringList();
  const QVariantList records = rows->Value("Data").toList();
  tblRows_->setColumnCount(fields.size());
  tblRows_->setHorizontalHeaderLabels(fields);
  tblRows_->setRowCount(records.size());
  for (int r = 0; r < records.size(); ++r) {
    const Dictionary row = records[r].value<Dictionary>();
    for (int c = 0; c < fields.size(); ++c)
      tblRows_->setItem(r, c, new QTableWidgetItem(ToText(row.Value(fields[c]))));
  }
  tblRows_->resizeColumnsToContents();
}

void HostWindow::AskQty() {
  if (!face_) return;
  const double qty = face_->GetQty(txtStock_->text(), txtItem_->text(), txtBatch_->text());
  lblQty_->setText(QString::number(qty, 'g', 15));
}

void HostWindow::AskSignQtyLimited() {
  if (!face_) return;
  try {
    lblLimited_->setText(face_->SignQtyLimited() ? "True" : "False");
  } catch (const std::exception& e) {
    lblLimited_->setText(QString::fromUtf8(e.what()));
  }
}

}  // namespace tsq::host

// The operator's small actions: remarks, counter reset, the communication
// list's menu, the analysis switch, the version dialog, the send console and
// the log separation utility.
#include "shell/MainWindow.h"

#include "instruments/SendConsole.h"
#include "shell/AboutBox.h"
#include "monitor/MonitorCore.h"
#include "monitor/OperatorName.h"
#include "shell/FixedLabel.h"
#include "shell/Platform.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include "shell/CommList.h"
#include <QMenu>
#include <QTabWidget>
#include <unistd.h>

// Writes the remark first and then keeps it in the box's list. The comparison is exact, so "Pump"
// and "pump" are two entries, while a repeated remark is not added again. New entries go to the
// end, which gives RemarkHistory its order.
void TQV_Monitor_Form::MenoWriteButtonClick()
{
    const QString remark = ComboBox1->currentText();
    Core.WriteRemark(remark, OperatorLoginName());
    if (ComboBox1->findText(remark, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        ComboBox1->addItem(remark);
    ComboBox1->setEditText(QString());
}

QStringList TQV_Monitor_Form::RemarkHistory() const
{
    QStringList remarks;
    for (int i = 0; i < ComboBox1->count(); ++i)
        remarks << ComboBox1->itemText(i);
    return remarks;
}

void TQV_Monitor_Form::Button2Click()
{
    Core.ResetCounters();
}

void TQV_Monitor_Form::CopytoClipboard1Click()
{
    QString text;
    // The last line gets a line end too; an empty list puts an empty text on the clipboard.
    for (const QString& line : ListBox1->lines())
        text += line + QStringLiteral("\r\n");
    QGuiApplication::clipboard()->setText(text);
}

void TQV_Monitor_Form::ClrALL1Click()
{
    ListBox1->clearLines();
}

void TQV_Monitor_Form::ListBox1ContextMenu(const QPoint& position)
{
    // A scroll area reports the position relative to its viewport, not to its frame.
    PopupMenu1->popup(ListBox1->viewport()->mapToGlobal(position));
}

// Changes the display only; the core's switch follows through BindSwitch.
void TQV_Monitor_Form::CheckBox2Click()
{
    if (CheckBox2->isChecked()) {
        PageControl1->setCurrentWidget(TabSheet1);
        RD_Date->setText(QStringLiteral("更新再開"));
        return;
    }
    RD_Date->setText(QStringLiteral("更新停止"));
}

void TQV_Monitor_Form::ToolBar1Click()
{
    // show() alone does nothing for a dialog already open behind another window, hence the raise
    // and the activation.
    AboutBox->show();
    AboutBox->raise();
    AboutBox->activateWindow();
}

void TQV_Monitor_Form::ToolButton5Click()
{
    SendForm->show();
    SendForm->raise();
    SendForm->activateWindow();
}

void TQV_Monitor_Form::ToolButton6Click()
{
    // Calling an empty std::function would throw; the button is hidden in that case.
    openDashboard_();
}

void TQV_Monitor_Form::ToolButton4Click()
{
    LaunchUtility(QStringLiteral("/Dovetrim.exe"));
}

// `filePart` must begin with a slash, as it is joined to StartDir without one.
void TQV_Monitor_Form::LaunchUtility(const QString& filePart)
{
    const QString path = StartDir + filePart;
    // Any failure other than a missing file (a missing folder among them) is
    // not reported.
    if (platform_.StartProgram(path) == Platform::StartResult::NotFound)
        platform_.ShowMessage(QStringLiteral("ユーティリティが有りません\r\n%1\r\n%2").arg(path, StartDir));
}

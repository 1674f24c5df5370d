// The controls of the main window and their places. Fixed sizes: the window
// cannot be resized.
#include "shell/MainWindow.h"

#include "instruments/GothicFont.h"
#include "instruments/PanelLamp.h"
#include "instruments/PerformanceCounter.h"
#include "instruments/VxStopWatch.h"
#include "serial/CommPortNoBox.h"
#include "shell/CommList.h"
#include "shell/FixedLabel.h"
#include "shell/Pictures.h"
#include "shell/Platform.h"
#include "shell/RadioGroup.h"
#include "shell/StatusBar.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace {

// Pixels of the window's inside. The bars take 38 + 29 at the top and 20 at the bottom, which
// leaves 445 - 67 - 20 = 358 for the pages.
constexpr int ClientWidth = 588;
constexpr int ClientHeight = 445;
constexpr int ToolBarHeight = 38;
constexpr int RemarkBarHeight = 29;
constexpr int StatusBarHeight = 20;

// Hands back the same pointer with its own type, so that a control can be created, named and
// stored in one expression. The name is read as Latin-1.
template <class Widget>
Widget* Named(Widget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The parent owns the label, so callers may drop the pointer when the text never changes.
QLabel* PlacedLabel(QWidget* parent, const QString& text, int x, int y, int width, int height = 16)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(x, y, width, height);
    return label;
}

// The width must fit the longest value that will be shown, since the label does not ask for more
// room when its text changes.
TFixedLabel* PlacedValue(QWidget* parent, const QString& text, int x, int y, int width, int height = 16)
{
    auto* label = new TFixedLabel(text, parent);
    label->setGeometry(x, y, width, height);
    return label;
}

// Starts from the widget's present font, so size and family are kept. A setFont after it would
// replace the bold as well.
void MakeBold(QWidget* widget)
{
    QFont font = widget->font();
    font.setBold(true);
    widget->setFont(font);
}

// One lamp's look and place, in pixels of the monitor page. `name` becomes the object name;
// `caption` is read as Latin-1, so other characters do not belong in it.
struct LampPlace {
    const char* name;
    const char* caption;
    QColor color;
    int x;
    int top;
    int height;
};

// Left edges of the two lamp columns. The first ends at 354 + 97 = 451, 15 pixels before the
// second, which ends at 563, inside the window's 588.
constexpr int StatusColumn = 354;
constexpr int AlarmColumn = 466;
constexpr int LampWidth = 97;

// Indexed like the window's Lamps: PNL1..PNL8, then PNL11..PNL18.
const std::array<LampPlace, 16>& LampPlaces()
{
    // Made at the first call and kept, so the returned reference stays valid until the program
    // ends.
    static const QColor lime(0, 255, 0), red(255, 0, 0), aqua(0, 255, 255);
    // The position in the table is the index in Lamps, so entries must not be sorted by their
    // place on the screen: PNL4 stands above PNL3. Rows are 24 pixels apart, and a lamp of height
    // 41 covers two of them (24 + 17): PNL4 takes the rows at 78 and 102, PNL3 those at 126 and
    // 150.
    static const std::array<LampPlace, 16> places{{
        {"PNL1", "Ready", lime, StatusColumn, 30, 17},
        {"PNL2", "ALARM", red, StatusColumn, 54, 17},
        {"PNL3", "Heat ON", lime, StatusColumn, 126, 41},
        {"PNL4", "Heat Ready", lime, StatusColumn, 78, 41},
        {"PNL5", "Intelock", red, AlarmColumn, 30, 17},
        {"PNL6", "Water 1", red, AlarmColumn, 54, 17},
        {"PNL7", "Water 2", red, AlarmColumn, 78, 17},
        {"PNL8", "FUSE", red, AlarmColumn, 102, 17},
        {"PNL11", "DC OCR", red, AlarmColumn, 126, 17},
        {"PNL12", "Check SW", red, AlarmColumn, 150, 17},
        {"PNL13", "L Select", aqua, StatusColumn, 174, 17},
        {"PNL14", "R Select", aqua, StatusColumn, 198, 17},
        {"PNL15", "F. Low", red, AlarmColumn, 174, 17},
        {"PNL16", "F. High", red, AlarmColumn, 198, 17},
        {"PNL17", "HF O.C.R.", red, AlarmColumn, 222, 17},
        {"PNL18", "L. Touch", red, AlarmColumn, 246, 17},
    }};
    return places;
}

// Caption and first text of one decoded value, both UTF-8 and therefore read with fromUtf8.
struct ValueRow {
    const char* caption;
    const char* placeholder;
};

} // namespace

// Must run before ConnectHandlers and FormCreate, since the control pointers are null until then.
// The pages are built in the order of their tabs.
void TQV_Monitor_Form::BuildLayout()
{
    // Set before a control exists, so that the children made below take it over from the window.
    setFont(GothicFont(12));
    setFixedSize(ClientWidth, ClientHeight);
    // No close button in the title bar: the exit button ends the program.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint);
    setWindowIcon(QIcon(ProgramPicture()));

    BuildToolBar();
    BuildRemarkBar();

    PageControl1 = Named(new QTabWidget(this), "PageControl1");
    const int pagesTop = ToolBarHeight + RemarkBarHeight;
    // Starts at 38 + 29 = 67 and ends where the status bar begins; a changed bar height moves the
    // pages by itself.
    PageControl1->setGeometry(0, pagesTop, ClientWidth, ClientHeight - pagesTop - StatusBarHeight);
    MakeBold(PageControl1->tabBar());
    BuildMonitorPage();
    BuildCommunicationPage();
    BuildSettingsPage();
    PageControl1->setCurrentWidget(TabSheet1);

    StatusBar1 = Named(new TStatusBar({300, 100, 200}, this), "StatusBar1");
    StatusBar1->setGeometry(0, ClientHeight - StatusBarHeight, ClientWidth, StatusBarHeight);
}

// The buttons stand from left to right in the order of the calls below, which differs from their
// numbers: ToolButton10 comes before ToolButton5. A layout gives a hidden widget no room, so the
// buttons after a hidden one close up.
void TQV_Monitor_Form::BuildToolBar()
{
    ToolBar1 = Named(new QWidget(this), "ToolBar1");
    ToolBar1->setGeometry(0, 0, ClientWidth, ToolBarHeight);
    auto* row = new QHBoxLayout(ToolBar1);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Captures by reference the locals of this function, so it must not be kept beyond it.
    auto button = [&](const char* name, const QString& hint, ToolbarPicture picture) {
        auto* toolButton = Named(new QToolButton(ToolBar1), name);
        toolButton->setAutoRaise(true);
        toolButton->setFixedSize(39, 38);
        toolButton->setIconSize(QSize(32, 32));
        toolButton->setIcon(QIcon(ToolbarPixmap(picture)));
        toolButton->setToolTip(hint);
        // Stored apart from the tool tip, so clearing the one leaves the other.
        toolButton->setStatusTip(hint);
        row->addWidget(toolButton);
        return toolButton;
    };
    ToolButton1 = button("ToolButton1", QStringLiteral("プログラムを終了します。"), ToolbarPicture::Exit);
    ToolButton2 = button("ToolButton2", QStringLiteral("プログラムをリセットします。"), ToolbarPicture::Reset);
    ToolButton3 = button("ToolButton3", QStringLiteral("通信ポートを有効にします。"), ToolbarPicture::Port);
    ToolButton4 = button("ToolButton4", QStringLiteral("履歴ファイル分離ユーティリティの起動"), ToolbarPicture::Utility);
    ToolButton10 = button("ToolButton10", QStringLiteral("プログラムバージョン表示"), ToolbarPicture::Version);
    ToolButton5 = button("ToolButton5", QStringLiteral("送信コンソール"), ToolbarPicture::SendConsole);
    // Its hint is stored but not shown.
    ToolButton5->setToolTip(QString());
    ToolButton6 = button("ToolButton6", QStringLiteral("ダッシュボード"), ToolbarPicture::Dashboard);
    // Takes the width left over; without it the buttons would be spread over the bar.
    row->addStretch();
}

void TQV_Monitor_Form::BuildRemarkBar()
{
    TopPanel1 = Named(new QFrame(this), "TopPanel1");
    TopPanel1->setGeometry(0, ToolBarHeight, ClientWidth, RemarkBarHeight);
    TopPanel1->setFrameShape(QFrame::Panel);
    TopPanel1->setFrameShadow(QFrame::Sunken);
    TopPanel1->setLineWidth(2);
    // A child widget paints no background of its own unless told to; without this the palette
    // colour set below would not show.
    TopPanel1->setAutoFillBackground(true);
    QPalette palette = TopPanel1->palette();
    palette.setColor(QPalette::Window, QColor(170, 187, 170));
    TopPanel1->setPalette(palette);

    Label_Remark = Named(PlacedLabel(TopPanel1, QStringLiteral("備考"), 8, 7, 30), "Label_Remark");
    Label_Remark->setStyleSheet(QStringLiteral("color: yellow;"));
    MakeBold(Label_Remark);
    ComboBox1 = Named(new QComboBox(TopPanel1), "ComboBox1");
    ComboBox1->setEditable(true);
    // The Enter key adds nothing to the list. MenoWriteButtonClick adds a remark once it has been
    // written.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setGeometry(42, 3, 448, 22);
    // Goes into the edit field only and is no entry of the list, so RemarkHistory does not return
    // it.
    ComboBox1->setEditText(QStringLiteral("Remark Message"));
    Button1 = Named(new QPushButton(QStringLiteral("書込み"), TopPanel1), "Button1");
    Button1->setGeometry(496, 3, 75, 23);
}

// Places everything by fixed coordinates: received data at the top left, decoded values below it,
// the interval measurement at the bottom and the lamps on the right.
void TQV_Monitor_Form::BuildMonitorPage()
{
    // Made without a parent; addTab hands it to the tab widget, which puts it into the window
    // before its controls are created.
    TabSheet1 = Named(new QWidget, "TabSheet1");
    PageControl1->addTab(TabSheet1, TabIcon(TabPicture::Monitor), QStringLiteral("表示"));

    PlacedLabel(TabSheet1, QStringLiteral("データ受信日時："), 8, 6, 100);
    // The texts given to these value labels are placeholders that stand until the first setText.
    RD_Date = Named(PlacedValue(TabSheet1, QStringLiteral("Data Recieve Time of Date"), 110, 6, 230), "RD_Date");
    PlacedLabel(TabSheet1, QStringLiteral("受信データ："), 8, 24, 100);
    Label5 = Named(PlacedValue(TabSheet1, QStringLiteral("Data Nothing"), 110, 24, 230), "Label5");
    PlacedLabel(TabSheet1, QStringLiteral("累計受信数："), 8, 42, 100);
    RecCount_ = Named(PlacedValue(TabSheet1, QStringLiteral("XXXXX"), 110, 42, 100), "RecCount_");
    PlacedLabel(TabSheet1, QStringLiteral("NG Counts："), 8, 60, 100);
    LB_NG = Named(PlacedValue(TabSheet1, QStringLiteral("XXXXX"), 110, 60, 100), "LB_NG");
    Button2 = Named(new QPushButton(QStringLiteral("受信数消去"), TabSheet1), "Button2");
    Button2->setGeometry(240, 44, 90, 32);

    MakeBold(PlacedLabel(TabSheet1, QStringLiteral("受信データ解析結果"), 8, 84, 150));
    MakeBold(PlacedLabel(TabSheet1, QStringLiteral("Ｌ\u3000Ｄａｔａ"), 200, 84, 100));
    static const std::array<ValueRow, 7> rows{{
        {"DC 電流", "xxxA"},
        {"DC 電圧", "xxxV"},
        {"高周波電流", "xxxA"},
        {"周波数", "xxxkHz"},
        {"温度１", "xx℃"},
        {"温度２", "xx℃"},
        {"出力設定", "xx.x％"},
    }};
    // `rows`, `names` and `values` are tied by index only: a row that is added or moved must
    // change in all three.
    static const std::array<const char*, 7> names{"LIDC", "LEDC", "LIHF", "LFRQ", "LTH1", "LTH2", "LPOW"};
    // Addresses of the window's own pointers, through which the loop stores each label in its
    // member.
    std::array<TFixedLabel**, 7> values{&LIDC, &LEDC, &LIHF, &LFRQ, &LTH1, &LTH2, &LPOW};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Rows are 22 pixels apart: the first is at 106, the seventh at 106 + 6 * 22 = 238. With a
        // height of 18 it ends at 256, above the interval caption at 272.
        const int y = 106 + static_cast<int>(i) * 22;
        MakeBold(PlacedLabel(TabSheet1, QString::fromUtf8(rows[i].caption), 24, y, 100, 18));
        TFixedLabel* value = Named(PlacedValue(TabSheet1, QString::fromUtf8(rows[i].placeholder), 130, y, 140, 18), names[i]);
        MakeBold(value);
        *values[i] = value;
    }

    Label42 = Named(PlacedLabel(TabSheet1, QStringLiteral("インターバル時間"), 11, 272, 126, 16), "Label42");
    Label42->setFont(GothicFont(16, true));
    Label42->setStyleSheet(QStringLiteral("color: rgb(0, 128, 128);"));
    L_Time_mesu = Named(new QPushButton(QStringLiteral("計測"), TabSheet1), "L_Time_mesu");
    L_Time_mesu->setGeometry(144, 268, 97, 25);
    // Gets its time source and its way of showing messages from the window, so counter_ and
    // platform_ must outlive it.
    VxStopWatch1 = Named(new TVxStopWatch(counter_, [this](const QString& text) { platform_.ShowMessage(text); },
                                          TabSheet1),
                         "VxStopWatch1");
    VxStopWatch1->setGeometry(18, 298, 124, 24);
    VxStopWatch1->setFont(GothicFont(13, true));
    VxStopWatch1->setOuterBevel(TBevelPanel::Bevel::None);
    // Never seen by the operator: MeasureInterval starts and stops it and shows its figures on the
    // L_Time_mesu button.
    VxStopWatch1->hide();

    PlacedLabel(TabSheet1, QStringLiteral("STATUS"), StatusColumn, 6, LampWidth);
    PlacedLabel(TabSheet1, QStringLiteral("Alarms"), AlarmColumn, 6, LampWidth);
    const auto& places = LampPlaces();
    // Fills Lamps in table order, so that a lamp's index stays the same in both arrays.
    for (std::size_t i = 0; i < places.size(); ++i) {
        auto* lamp = Named(new TPanelLamp(TabSheet1), places[i].name);
        lamp->setText(QString::fromLatin1(places[i].caption));
        lamp->set_Color(places[i].color);
        lamp->setGeometry(places[i].x, places[i].top, LampWidth, places[i].height);
        // As loaded with the window: off, fixed bevels, and Event set.
        lamp->set_Lower(false);
        lamp->set_ON(false);
        lamp->setEvent(true);
        // The page owns the lamp; Lamps only points to it.
        Lamps[i] = lamp;
    }
}

// The list fills the page through a layout and takes no fixed coordinates. Its menu is made here
// too, but is opened by ListBox1ContextMenu.
void TQV_Monitor_Form::BuildCommunicationPage()
{
    TabSheet2 = Named(new QWidget, "TabSheet2");
    PageControl1->addTab(TabSheet2, TabIcon(TabPicture::Communication), QStringLiteral("通信"));
    // New lines reach the screen at the pace of the window's repaints.
    ListBox1 = Named(new TCommList(std::chrono::milliseconds(200), TabSheet2), "ListBox1");
    auto* fill = new QHBoxLayout(TabSheet2);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(ListBox1);
    // Lets Qt measure one line and use its height for the rest, which keeps a long list quick. It
    // holds only while the lines are equally high.
    ListBox1->setUniformItemSizes(true);
    ListBox1->setFont(GothicFont(13));
    ListBox1->setStyleSheet(QStringLiteral("QListWidget { background: navy; color: lime; }"));
    // Without this policy customContextMenuRequested is not emitted and the menu would not open.
    ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);

    PopupMenu1 = Named(new QMenu(this), "PopupMenu1");
    // The menu owns the action; the member is kept so that ConnectHandlers can reach it.
    ClrALL1 = Named(PopupMenu1->addAction(QStringLiteral("CLR Screen")), "ClrALL1");
    CopytoClipboard1 = Named(PopupMenu1->addAction(QStringLiteral("Copy to Clipboard")), "CopytoClipboard1");
}

// Holds a second set of tabs inside the settings tab. Each inner page is added first and then
// filled by its own method.
void TQV_Monitor_Form::BuildSettingsPage()
{
    TabSheet11 = Named(new QWidget, "TabSheet11");
    PageControl1->addTab(TabSheet11, TabIcon(TabPicture::Settings), QStringLiteral("設定"));
    PageControl2 = Named(new QTabWidget(TabSheet11), "PageControl2");
    auto* fill = new QHBoxLayout(TabSheet11);
    fill->setContentsMargins(2, 2, 2, 2);
    fill->addWidget(PageControl2);

    TabSheet4 = Named(new QWidget, "TabSheet4");
    PageControl2->addTab(TabSheet4, QStringLiteral("通信パラメータ"));
    BuildPortPage(TabSheet4);
    TabSheet5 = Named(new QWidget, "TabSheet5");
    PageControl2->addTab(TabSheet5, QStringLiteral("履歴オプション"));
    BuildHistoryOptionsPage(TabSheet5);
    // The first page added becomes the current one, so the history options have to be chosen here.
    PageControl2->setCurrentWidget(TabSheet5);
}

void TQV_Monitor_Form::BuildPortPage(QWidget* page)
{
    PlacedLabel(page, QStringLiteral("通信ポート"), 12, 12, 100);
    CommPortNoBox1 = Named(new TCommPortNoBox(page), "CommPortNoBox1");
    CommPortNoBox1->setGeometry(12, 30, 120, 22);
    // The folder comes from the window's Environment, so the box can be pointed at another folder
    // than /sys/class/tty.
    CommPortNoBox1->setSysfsTtyDir(sysfsTtyDir_.toStdString());

    // The order counts: itemIndexChanged passes the index of the choice straight to
    // Core.setSpeedIndex, so "9600" is sent as 3. An entry put in between would shift the ones
    // after it.
    RadioGroup2 = Named(new TRadioGroup(QStringLiteral(" 通信速度 "),
                                        {QStringLiteral("1200"), QStringLiteral("2400"), QStringLiteral("4800"),
                                         QStringLiteral("9600"), QStringLiteral("19.2k"), QStringLiteral("38.4k"),
                                         QStringLiteral("57.6k"), QStringLiteral("115.2k")},
                                        page),
                        "RadioGroup2");
    RadioGroup2->setGeometry(150, 8, 120, 200);

    const std::array<const char*, 5> notes{"NOTE", "Standerd Edition Protocol", "StartBit=1 DataBit=8",
                                           "Parity=NON StopBit=1", "CheckSum=NON"};
    // Plain text that no code changes later, 20 pixels a line: the five lines stand at 16 to 96.
    for (std::size_t i = 0; i < notes.size(); ++i)
        PlacedLabel(page, QString::fromLatin1(notes[i]), 290, 16 + static_cast<int>(i) * 20, 240);
}

void TQV_Monitor_Form::BuildHistoryOptionsPage(QWidget* page)
{
    // Creates a box that is already checked. ConnectHandlers has not run yet, so setting the mark
    // here calls no handler.
    auto box = [page](const char* name, const QString& caption, int x, int y) {
        auto* checkBox = Named(new QCheckBox(caption, page), name);
        checkBox->setGeometry(x, y, 200, 20);
        // The settings' defaults until the settings file is read.
        checkBox->setChecked(true);
        return checkBox;
    };
    CheckBox2 = box("CheckBox2", QStringLiteral("受信データ解析処理有効"), 12, 10);
    CheckBox6 = box("CheckBox6", QStringLiteral("変化のみ記録"), 12, 32);
    CheckBox8 = box("CheckBox8", QStringLiteral("CSVデータ作成"), 12, 54);
    Data_LOG_Check = box("Data_LOG_Check", QStringLiteral("データ履歴機能有効"), 12, 76);
    CheckBox7 = box("CheckBox7", QStringLiteral("履歴ファイル制限有効"), 12, 98);
    CheckBox5 = box("CheckBox5", QStringLiteral("データ収集処理有効"), 12, 120);
    // Undoes the mark that `box` sets: this one starts unchecked.
    CheckBox5->setChecked(false);
    CheckBox1 = box("CheckBox1", QStringLiteral("Read Data Dump"), 230, 10);
    CheckBox3 = box("CheckBox3", QStringLiteral("RealTime Dump Mode"), 230, 32);

    // Owned by the page and not kept in a member. The labels below are placed relative to the
    // panel, and the widest ends at 20 + 520 = 540 of its 550 pixels.
    auto* panel = Named(new QFrame(page), "Panel2");
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setGeometry(12, 150, 550, 84);
    PlacedLabel(panel, QStringLiteral("履歴ファイル名"), 8, 4, 200);
    // Empty at first, but given the full width at once, since its geometry is fixed and does not
    // grow with a long name.
    Label26 = Named(PlacedLabel(panel, QString(), 20, 22, 520), "Label26");
    PlacedLabel(panel, QStringLiteral("ファイルパス"), 8, 42, 200);
    Label28 = Named(PlacedLabel(panel, QString(), 20, 60, 520), "Label28");
}

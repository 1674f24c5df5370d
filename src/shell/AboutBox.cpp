/*
 * Builds a dialog of fixed size with its children at fixed pixel positions, and places it on the
 * screen itself. The OK button only hides the dialog, so the same object can be shown again where
 * it was. Placement happens in showEvent, which relies on Qt's own mark for a moved window to do
 * it a single time.
 */
#include "shell/AboutBox.h"

#include "instruments/GothicFont.h"
#include "shell/Pictures.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

namespace {

// The product name drawn twice: a grey copy 3 pixels left and 1 pixel down,
// then the black text over it, for a shadow.
class ProductName : public QWidget {
public:
    explicit ProductName(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QFont font(QStringLiteral("Times New Roman"));
        font.setPixelSize(21);
        font.setBold(true);
        font.setItalic(true);
        painter.setFont(font);
        // Leaves 3 pixels free on the left and 1 at the bottom, exactly the shadow's offset, so
        // that the shifted copy still fits inside the widget.
        const QRect area = rect().adjusted(3, 0, 0, -1);
        painter.setPen(Qt::gray);
        painter.drawText(area.translated(-3, 1), Qt::AlignCenter, QStringLiteral("Quenmark"));
        painter.setPen(Qt::black);
        painter.drawText(area, Qt::AlignCenter, QStringLiteral("Quenmark"));
    }
};

QLabel* BoldVerdanaLabel(const QString& text, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(12);
    font.setBold(true);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("バージョン情報"));
    setFont(GothicFont(12));
    setFixedSize(320, 213);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setLineWidth(2);
    panel->setGeometry(8, 8, 304, 110);

    auto* name = new ProductName(panel);
    name->setObjectName(QStringLiteral("ProductName"));
    name->setGeometry(8, 10, 288, 40);

    auto* icon = new QLabel(panel);
    icon->setObjectName(QStringLiteral("ProgramIcon"));
    icon->setPixmap(ProgramPicture());
    // Relative to the panel, not the dialog: (304 - 32) / 2 = 136 centres the icon.
    icon->setGeometry(136, 58, 32, 32);

    Version = BoldVerdanaLabel(QStringLiteral("Ver QV 1.00J"), Qt::red, this);
    Version->setObjectName(QStringLiteral("Version"));
    Version->setGeometry(8, 126, 304, 18);
    Copyright = BoldVerdanaLabel(QStringLiteral("17 JUL 2007"), Qt::black, this);
    Copyright->setObjectName(QStringLiteral("Copyright"));
    Copyright->setGeometry(8, 146, 304, 18);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    OKButton->setGeometry(122, 176, 75, 25);
    connect(OKButton, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);
}

void TAboutBox::OKButtonClick()
{
    hide();
}

void TAboutBox::showEvent(QShowEvent* event)
{
    // Placed once; Qt's own placement only happens while nothing placed it.
    if (!event->spontaneous() && !testAttribute(Qt::WA_Moved))
        MoveToScreenCentre();
    QDialog::showEvent(event);
}

void TAboutBox::MoveToScreenCentre()
{
    // The screen of the main window, where the operator is looking.
    const QScreen* shownOn = parentWidget() ? parentWidget()->screen() : screen();
    // The frame's rectangle is used because move() also positions the outer frame, title bar
    // included.
    QRect frame = frameGeometry();
    frame.moveCenter(shownOn->availableGeometry().center());
    move(frame.topLeft());
}

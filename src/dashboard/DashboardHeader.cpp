/*
 * Shows the unit's name, the link's state and two times in a row of four labels. setTextPixels
 * sets the fonts and then fixes the size of the two time labels, so it has to run again whenever
 * the font changes. showLink rewrites the texts from the link it is given, with StateText for the
 * words, and touches the state label's colours only when the state differs from the one last
 * painted.
 */
#include "dashboard/DashboardHeader.h"

#include "dashboard/AlarmColours.h"
#include "dashboard/DashboardTheme.h"
#include "dashboard/TimeTexts.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>

namespace {

// A lost port wears the same face as a missing report; only the words of StateText tell them
// apart.
StateFace FaceOf(LinkStatus::State state)
{
    switch (state) {
    case LinkStatus::State::Recording: return AlarmColours::Recording;
    case LinkStatus::State::NotRecording: return AlarmColours::NotRecording;
    case LinkStatus::State::NoReport:
    case LinkStatus::State::PortLost: break;
    }
    return AlarmColours::NoReport;
}

QString StyleOf(const StateFace& face)
{
    return QStringLiteral("background: %1; color: %2; font-weight: %3; padding: 2px 12px;")
        .arg(QColor(face.background).name(), QColor(face.foreground).name(),
             face.bold ? QStringLiteral("bold") : QStringLiteral("normal"));
}

// Both the clock's text and its measured width come from this format; a longer one used for the
// text alone would be cut off in the fixed label.
const QString ClockFormat = QStringLiteral("yyyy/MM/dd HH:mm:ss");
const QString LastReportCaption = QStringLiteral("Last report ");

// A label as large as the widest text it will show, so that a new second
// lays out nothing else: a label of fixed size asks for no layout when its
// text changes. The widest text has the widest digit in each digit's place.
void FixForWidest(QLabel& label, QString widest)
{
    // Measured in the label's present font, so the font must be set first.
    const QFontMetrics metrics(label.font());
    QChar wide = QLatin1Char('0');
    for (char digit = '1'; digit <= '9'; ++digit)
        if (metrics.horizontalAdvance(QLatin1Char(digit)) > metrics.horizontalAdvance(wide))
            wide = QLatin1Char(digit);
    // If 8 is the widest digit, 1970/01/01 is measured as 8888/88/88; separators and caption stay
    // as they are.
    for (QChar& c : widest)
        if (c.isDigit())
            c = wide;
    const QString shown = label.text();
    // Lifts the bounds an earlier call fixed, so that the label can take its new size.
    label.setMinimumSize(0, 0);
    label.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    label.setText(widest);
    label.setFixedSize(label.sizeHint());
    label.setText(shown);
}

} // namespace

DashboardHeader::DashboardHeader(const QString& unitName, QWidget* parent)
    : QWidget(parent),
      unit_(new QLabel(unitName, this)),
      clock_(new QLabel(this)),
      lastReport_(new QLabel(this)),
      state_(new QLabel(this))
{
    setObjectName(QStringLiteral("DashboardHeader"));
    unit_->setObjectName(QStringLiteral("UnitName"));
    state_->setObjectName(QStringLiteral("LinkState"));
    // Sized for the longest time it shows: a shorter one keeps to the clock.
    lastReport_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The state label's own sheet, set in showLink, overrides this colour.
    setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(DashboardTheme::Css(DashboardTheme::Tone::Text)));
    // The clock's labels show the ground, every second.
    DashboardTheme::FillGround(*this, DashboardTheme::Tone::Window);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(unit_);
    // The state takes all the width the other labels leave.
    row->addWidget(state_, 1);
    row->addWidget(lastReport_);
    row->addWidget(clock_);
}

void DashboardHeader::setTextPixels(int pixels)
{
    for (QLabel* label : {unit_, clock_, lastReport_, state_}) {
        QFont font = label->font();
        font.setPixelSize(pixels);
        font.setBold(label == unit_);
        label->setFont(font);
    }
    // Any moment would do here, as only the places of the digits count.
    FixForWidest(*clock_, QDateTime::fromMSecsSinceEpoch(0).toString(ClockFormat));
    FixForWidest(*lastReport_, LastReportCaption + QDateTime::fromMSecsSinceEpoch(0).toString(ClockFormat));
}

QString DashboardHeader::StateText(const LinkStatus& link, qint64 nowMs)
{
    const auto since = [&link, nowMs](const QString& what) {
        // With no start known the duration is counted from now, so it is zero; a start 12 minutes
        // 34 seconds ago gives 754000 ms.
        const qint64 fromMs = link.sinceMs().value_or(nowMs);
        return what + QStringLiteral(" since %1 (%2)").arg(MomentText(fromMs, nowMs), DurationText(nowMs - fromMs, 2));
    };
    switch (link.state()) {
    case LinkStatus::State::Recording: return QStringLiteral("Recording");
    case LinkStatus::State::NoReport: return since(QStringLiteral("No report"));
    case LinkStatus::State::PortLost: return since(QStringLiteral("Port lost"));
    case LinkStatus::State::NotRecording: break;
    }
    return QStringLiteral("Not recording");
}

void DashboardHeader::showLink(const LinkStatus& link, qint64 nowMs)
{
    clock_->setText(QDateTime::fromMSecsSinceEpoch(nowMs).toString(ClockFormat));
    const std::optional<qint64> last = link.lastReportMs();
    lastReport_->setText(LastReportCaption + (last ? MomentText(*last, nowMs) : QStringLiteral("none")));
    // Written at every call, before the early return below, because the duration runs on while the
    // state stays the same.
    state_->setText(StateText(link, nowMs));
    // A style sheet is parsed again at each change: only when the state does.
    if (painted_ && shownState_ == link.state())
        return;
    // The first call must get past the check above even if the link's state equals the initial
    // shownState_, or the label would stay unstyled; painted_ sees to that.
    shownState_ = link.state();
    painted_ = true;
    state_->setStyleSheet(StyleOf(FaceOf(shownState_)));
}

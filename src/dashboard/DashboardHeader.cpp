#include "dashboard/DashboardHeader.h"

#include "dashboard/AlarmColours.h"
#include "dashboard/DashboardTheme.h"
#include "dashboard/TimeTexts.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>

namespace {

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
    setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(DashboardTheme::Css(DashboardTheme::Tone::Text)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(unit_);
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
}

QString DashboardHeader::StateText(const LinkStatus& link, qint64 nowMs)
{
    const auto since = [&link, nowMs](const QString& what) {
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
    clock_->setText(QDateTime::fromMSecsSinceEpoch(nowMs).toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
    const std::optional<qint64> last = link.lastReportMs();
    lastReport_->setText(QStringLiteral("Last report ")
                         + (last ? MomentText(*last, nowMs) : QStringLiteral("none")));
    state_->setText(StateText(link, nowMs));
    // A style sheet is parsed again at each change: only when the state does.
    if (painted_ && shownState_ == link.state())
        return;
    shownState_ = link.state();
    painted_ = true;
    state_->setStyleSheet(StyleOf(FaceOf(shownState_)));
}

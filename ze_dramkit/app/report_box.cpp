/*
 * Widens a message box after Qt has laid it out, so that the longest line of its text fits without
 * wrapping, up to the screen's width less a margin. showEvent lets QMessageBox settle its size
 * first, because widen_to_lines measures from that size.
 */
#include "report_box.h"

#include <QLabel>
#include <QLayout>
#include <QScreen>

namespace {

// Room left between the box and the screen's edges.
constexpr int kScreenMargin = 40;

} // namespace

ReportBox::ReportBox(Icon icon, const QString& title, const QString& text, QWidget* parent)
    : QMessageBox(icon, title, text, QMessageBox::Ok, parent) {}

void ReportBox::showEvent(QShowEvent* event) {
    // The box sizes itself while it is shown, wrapping at about half the screen's width.
    QMessageBox::showEvent(event);
    widen_to_lines();
}

void ReportBox::widen_to_lines() {
    // Qt's own object name for the text label; if it is not found, the box keeps the size Qt gave
    // it.
    auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label || !screen())
        return;
    const QFontMetrics metrics(label->font());
    int widest = 0;
    for (const QString& line : text().split(QLatin1Char('\n')))
        widest = qMax(widest, metrics.horizontalAdvance(line));
    const int around = width() - label->width();
    // On a screen 1920 wide the box stops at 1920 - 2 * 40 = 1840.
    const int wanted = qMin(widest + around + metrics.averageCharWidth(),
                            screen()->availableGeometry().width() - 2 * kScreenMargin);
    if (wanted <= width())
        return;
    label->setMinimumWidth(wanted - around);
    layout()->activate();
    // A line longer than that limit still wraps, so the height is asked for at the final width.
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(wanted)
                                                     : layout()->totalMinimumSize().height();
    setFixedSize(wanted, height);
}

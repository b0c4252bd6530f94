/*
 * Draws a line of text cut to the room it has. Painting and Elided compare the width of the whole
 * text with the same room, so a label without a tip of its own offers one just where the ellipsis
 * shows. Nothing is cached: each paint and each tip request measures again.
 */
#include "ElidedLabel.h"

#include <algorithm>

#include <QPainter>
#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {}

// As little as an ellipsis: the layout may give it less than its text.
QSize ElidedLabel::minimumSizeHint() const {
    const QSize hint = QLabel::minimumSizeHint();
    // Text narrower than the ellipsis keeps its own smaller hint.
    return QSize(std::min(hint.width(), fontMetrics().horizontalAdvance(QStringLiteral("\u2026")) + 2 * margin()),
                 hint.height());
}

bool ElidedLabel::Elided() const {
    return fontMetrics().horizontalAdvance(text()) > contentsRect().width() - 2 * margin();
}

bool ElidedLabel::event(QEvent* event) {
    // A tip set on the label itself goes on to QLabel.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        const QString tip = TipText();
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, this);
        return true;
    }
    return QLabel::event(event);
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const bool elided = fontMetrics().horizontalAdvance(text()) > room.width();
    QPainter p(this);
    style()->drawItemText(&p, room, int(alignment()), palette(), isEnabled(),
                          elided ? fontMetrics().elidedText(text(), Qt::ElideRight, room.width()) : text(),
                          foregroundRole());
}

#include "platform/message_box.h"

#include "platform/window_helpers.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QTextLayout>
#include <algorithm>

namespace qb {

namespace {

const QChar kEllipsis(0x2026);

bool is_line_break(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// The beginning of a text a box shows: a reply's megabytes laid out whole would hold the
// window for seconds. Each line break (CR LF, LF, a lone CR, a line or paragraph separator)
// is one, shown as LF: Qt's label starts a line at some of them only in some of its ways of
// laying out, and a line it starts is a line counted here.
QString shown_in_box(const QString& text) {
    QString shown;
    qsizetype lines = 1;
    qsizetype i = 0;
    for (; i < text.size() && shown.size() < ScreenMessageBox::kMostCharacters; ++i) {
        const QChar c = text[i];
        if (!is_line_break(c)) {
            shown += c;
            continue;
        }
        if (++lines > ScreenMessageBox::kMostLines) break;
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        shown += u'\n';
    }
    if (i == text.size()) return shown;
    if (!shown.isEmpty() && shown.back().isHighSurrogate()) shown.chop(1);  // half a character
    return shown + kEllipsis;
}

// The lines of a text in this font and width, of the text as the label lays it out (each
// wrapped at its words, or not at all), or as broken at any character where a word is wider.
QList<QTextLayout*> laid_out(const QString& text, const QFont& font, int width, QTextOption::WrapMode wrap) {
    QList<QTextLayout*> paragraphs;
    QTextOption option;
    option.setWrapMode(wrap);
    for (const QString& paragraph : text.split(u'\n')) {
        auto* layout = new QTextLayout(paragraph, font);
        layout->setTextOption(option);
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) line.setLineWidth(width);
        layout->endLayout();
        paragraphs << layout;
    }
    return paragraphs;
}

// Whether a line of the label's text runs past its edge, where Qt cuts it off.
bool runs_past_its_edge(const QLabel& label) {
    const int width = label.contentsRect().width();
    const QList<QTextLayout*> paragraphs = laid_out(
        label.text(), label.font(), width, label.wordWrap() ? QTextOption::WordWrap : QTextOption::NoWrap);
    bool past = false;
    for (QTextLayout* layout : paragraphs) {
        for (int i = 0; i < layout->lineCount(); ++i) past = past || layout->lineAt(i).naturalTextWidth() > width;
        delete layout;
    }
    return past;
}

QStringList broken_lines(const QString& text, const QFont& font, int width) {
    QStringList lines;
    for (QTextLayout* layout : laid_out(text, font, width, QTextOption::WrapAtWordBoundaryOrAnywhere)) {
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            // The blanks a line was broken at are not shown at its end.
            QString shown = layout->text().mid(line.textStart(), line.textLength());
            if (i + 1 < layout->lineCount())
                while (shown.endsWith(u' ')) shown.chop(1);
            lines << shown;
        }
        if (layout->lineCount() == 0) lines << QString();
        delete layout;
    }
    return lines;
}

// The first `most` lines, the last of them ended with "…" when that is not all.
QString first_lines(const QStringList& lines, qsizetype most, const QFontMetrics& metrics, int width) {
    if (lines.size() <= most) return lines.join(u'\n');
    QStringList kept = lines.first(most);
    QString& last = kept.last();
    while (!last.isEmpty() && metrics.horizontalAdvance(last + kEllipsis) > width)
        last.chop(last.size() >= 2 && last.back().isLowSurrogate() && last[last.size() - 2].isHighSurrogate() ? 2 : 1);
    last += kEllipsis;
    return kept.join(u'\n');
}

} // namespace

ScreenMessageBox::ScreenMessageBox(Icon icon, const QString& title, const QString& text, StandardButtons buttons,
                                   QWidget* parent)
    : QMessageBox(icon, title, QString(), buttons, parent) {
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setText(shown_in_box(text));
}

void ScreenMessageBox::showEvent(QShowEvent* event) {
    QMessageBox::showEvent(event);  // Qt sizes the box here
    fit_to_screen();
}

void ScreenMessageBox::fit_to_screen() {
    auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label || !layout()) return;
    layout()->activate();
    const QMargins frame = frame_margins(this);
    const QRect area = available_area(this, geometry().marginsAdded(frame));
    if (area.isEmpty()) return;
    const QSize room = area.size().shrunkBy(frame);
    if (width() <= room.width() && height() <= room.height() && !runs_past_its_edge(*label)) return;

    // What the box holds besides the text keeps its size.
    const QSize text_area = label->contentsRect().size();
    const QSize around = size() - text_area;
    const int width = std::max(1, std::min(text_area.width(), room.width() - around.width()));
    const QFontMetrics metrics(label->font());
    const QStringList lines = broken_lines(text(), label->font(), width);
    const qsizetype fitting = std::max(1, (room.height() - around.height()) / metrics.lineSpacing());
    for (qsizetype most = std::min(fitting, lines.size());; --most) {
        setText(first_lines(lines, most, metrics, width));
        // Each line fits the width: Qt wraps none of them again.
        label->setWordWrap(false);
        layout()->activate();
        const QSize least = layout()->totalMinimumSize();
        setFixedSize(std::max(least.width(), std::min(this->width(), room.width())), least.height());
        if (height() <= room.height() || most == 1) break;
    }
    // Qt placed the box for the size it gave it: placed again, as it places a box, for this one.
    if (QWidget* over = parentWidget() ? parentWidget()->window() : nullptr) {
        centre_over(this, over);
    } else {
        QRect outer(QPoint(), size().grownBy(frame));
        outer.moveCenter(area.center());
        move(outer.topLeft());
    }
}

} // namespace qb

/*
 * Lays out one record as a column of labelled line edits on a canvas widget and slides that canvas
 * behind the viewport. The scroll bars hold the position: commands, ensureVisible and resizing
 * only set their ranges and values, and placeCanvas works out the canvas position from them. The
 * event filter notes which edit gets the focus, so the next and prior field commands go on from
 * there, and it keeps the database accelerators from being used up by an edit. Date and logical
 * edits have validators that rewrite the text while it is typed.
 */
#include "database/ui/recordview.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

#include "resources/core/commandregister.h"
#include "resources/ui/menus.h"

using elvano::resources::Command;

namespace elvano::database::ui {

namespace {

// Matches text against a picture of digits (#) and literal characters; a
// literal the user did not type is filled in before the next character.
// Returns false when the text does not fit; `complete` when it fills the
// whole picture.
bool matchPicture(const QString& picture, QString& text, bool& complete)
{
    // Typing 3 after "12" gives the text "123": 1 and 2 fill the first two places, the dot is
    // added ahead of the 3, and the result is "12.3". A separator is added only when another
    // character follows, so "12" stays as it is and a dot at the end can be deleted.
    QString out;
    int p = 0;
    for (const QChar ch : text) {
        while (p < picture.size() && picture[p] != QLatin1Char('#') && ch != picture[p]) out += picture[p++];
        if (p >= picture.size()) return false;
        // QChar::isDigit also accepts the decimal digits of other scripts, so the limit of 0x7F
        // keeps the date to 0 to 9.
        if (picture[p] == QLatin1Char('#') ? !ch.isDigit() || ch.unicode() > 0x7F : ch != picture[p]) return false;
        out += ch;
        ++p;
    }
    complete = p == picture.size();
    text = out;
    return true;
}

// The keys of the database commands: they reach the accelerators even while
// an edit has the focus, as the accelerator table comes before the edit.
bool isDatabaseAccelerator(const QKeyEvent* k)
{
    // The list is built on the first call and kept. A command gets in by what it needs or by its
    // number, so the cell-cursor commands must stay in one unbroken range from NextField to
    // ScrollLeft.
    static const std::vector<QKeySequence> keys = [] {
        std::vector<QKeySequence> r;
        for (const auto& a : resources::ui::accelerators())
            if (const resources::CommandInfo* c = resources::commandInfo(a.command);
                (c && (c->needs & (resources::need::Records | resources::need::RecordEditing)) != 0) ||
                (a.command >= resources::number(Command::NextField) &&
                 a.command <= resources::number(Command::ScrollLeft)))
                r.push_back(a.key);
        return r;
    }();
    // The combination includes the modifiers, so a plain key does not match an accelerator that
    // has Ctrl.
    const QKeySequence pressed(k->keyCombination());
    for (const auto& key : keys)
        if (key == pressed) return true;
    return false;
}

}  // namespace

QValidator::State DatePicture::validate(QString& input, int& pos) const
{
    if (input.isEmpty()) return Intermediate;
    // The digit picture is tried first. Its first place refuses a space or a dot, which then falls
    // to the blank picture: a lone dot there becomes two spaces and a dot.
    for (const QString& picture : {QStringLiteral("##.##.####"), QStringLiteral("  .  .")}) {
        QString t = input;
        bool complete = false;
        if (matchPicture(picture, t, complete)) {
            // A cursor at the end follows the added separators, from 3 to 4 when "123" becomes
            // "12.3". A cursor inside the text stays where it is.
            if (t.size() > input.size() && pos >= input.size()) pos = int(t.size());
            input = t;
            return complete ? Acceptable : Intermediate;
        }
    }
    return Invalid;
}

QValidator::State UpperCase::validate(QString& input, int&) const
{
    input = input.toUpper();
    return Acceptable;
}

RecordView::RecordView(QWidget* parent, platform::ui::CommandTarget* owner, const std::vector<FieldLayout>& fields)
    : QAbstractScrollArea(parent), owner_(owner)
{
    setFrameShape(QFrame::Box);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192));
    viewport()->setPalette(pal);
    viewport()->setAutoFillBackground(true);
    canvas_ = new QWidget(viewport());
    int width = 0;
    for (std::size_t k = 0; k < fields.size(); ++k) {
        const int i = int(k) + 1;
        const FieldLayout& f = fields[k];
        auto* l = new QLabel(f.name, canvas_);
        l->setObjectName(QStringLiteral("c%1").arg(1100 + i));
        l->setGeometry(20, RowHeight * i - 20, 100, 30);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // The two separators need room as well: a length of 8 gives 10 characters, which is just
        // the size of the digit picture.
        const int chars = f.type == 'D' ? f.length + 2 : f.length;
        auto* e = new QLineEdit(canvas_);
        e->setObjectName(QStringLiteral("c%1").arg(1000 + i));
        e->setMaxLength(chars);
        e->setGeometry(130, RowHeight * i - 25, 10 * chars + 8, 25);
        if (f.type == 'L') e->setValidator(new UpperCase(e));
        if (f.type == 'D') e->setValidator(new DatePicture(e));
        e->installEventFilter(this);
        widestChars_ = std::max(widestChars_, chars);
        width = std::max(width, 130 + 10 * chars + 8);
        labels_.push_back(l);
        edits_.push_back(e);
    }
    // The last label ends at RowHeight * n + 10, so the canvas is just tall enough for it.
    canvas_->resize(width + 20, RowHeight * int(fields.size()) + 10);
    // The bars count rows and 8-pixel units, not pixels, so one step is 1.
    horizontalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setSingleStep(1);
    updateScrollBars();

    // Both commands wrap around: with 5 fields, next from 5 goes to 1 and prior from 1 goes to 5.
    onCommand(Command::NextField, [this] { focusField(current_ >= fieldCount() ? 1 : current_ + 1); });
    onCommand(Command::PriorField, [this] { focusField(current_ <= 1 ? fieldCount() : current_ - 1); });
    onCommand(Command::LineDown, [this] { verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd); });
    onCommand(Command::LineUp, [this] { verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub); });
    onCommand(Command::PageDown, [this] { verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd); });
    onCommand(Command::PageUp, [this] { verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub); });
    onCommand(Command::ScrollRight,
              [this] { horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd); });
    onCommand(Command::ScrollLeft,
              [this] { horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub); });
}

void RecordView::setTexts(const std::vector<QString>& texts)
{
    for (std::size_t k = 0; k < edits_.size() && k < texts.size(); ++k) edits_[k]->setText(texts[k]);
}

std::vector<QString> RecordView::texts() const
{
    std::vector<QString> r;
    for (QLineEdit* e : edits_) r.push_back(e->text());
    return r;
}

void RecordView::focusField(int i)
{
    // This must come before the clamp, whose upper bound would be 0 and lie below its lower bound.
    if (edits_.empty()) return;
    current_ = std::clamp(i, 1, fieldCount());
    ensureVisible(current_);
    QLineEdit* e = edit(current_);
    e->setFocus(Qt::OtherFocusReason);
    e->selectAll();
}

int RecordView::rowOffset() const { return verticalScrollBar()->value(); }
int RecordView::unitOffset() const { return horizontalScrollBar()->value(); }

void RecordView::ensureVisible(int i)
{
    // Only whole rows count, and at least one. At a height of 100 pixels there are 3, so going to
    // field 5 from offset 0 sets the offset to 2 and shows fields 3 to 5.
    const int rows = std::max(1, viewport()->height() / RowHeight);
    if (i - 1 < rowOffset())
        verticalScrollBar()->setValue(i - 1);
    else if (i - 1 >= rowOffset() + rows)
        verticalScrollBar()->setValue(i - rows);
}

void RecordView::updateScrollBars()
{
    // The last field can be scrolled up to the top row.
    verticalScrollBar()->setRange(0, std::max(0, fieldCount() - 1));
    verticalScrollBar()->setPageStep(std::max(1, viewport()->height() / RowHeight));
    horizontalScrollBar()->setRange(0, widestChars_);
    horizontalScrollBar()->setPageStep(std::max(1, viewport()->width() / UnitWidth));
    // Setting the ranges scrolls only if a value had to change, so the canvas is placed here in
    // either case.
    placeCanvas();
}

void RecordView::placeCanvas() { canvas_->move(-UnitWidth * unitOffset(), -RowHeight * rowOffset()); }

// The deltas are not needed, as the position is computed afresh from the bars and cannot drift.
void RecordView::scrollContentsBy(int, int) { placeCanvas(); }

void RecordView::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    updateScrollBars();
}

bool RecordView::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusIn) {
        for (std::size_t k = 0; k < edits_.size(); ++k)
            if (edits_[k] == watched) current_ = int(k) + 1;
    } else if (e->type() == QEvent::ShortcutOverride && isDatabaseAccelerator(static_cast<QKeyEvent*>(e))) {
        // Leave the key to the accelerator instead of the edit's own use.
        e->ignore();
        // A line edit accepts this event for keys it edits with, and that would turn the shortcut
        // off. Returning true keeps the event from it.
        return true;
    }
    return QAbstractScrollArea::eventFilter(watched, e);
}

}  // namespace elvano::database::ui
